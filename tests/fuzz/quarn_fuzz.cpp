// Fuzz target: the whole program, in-process, on a command line and an input
// made from the fuzz data.  The command line draws its options from the
// program's option table with values at and around their edges; the input is
// DNA with planted repetitions, FASTA records, or raw bytes, in a file of the
// target's own directory or after -s.  Each run ends through EndRun, which
// throws in an embedded run; what the run left behind is given back before
// the next one.
//
// A case that asks for several threads (-t 2 to 4) runs in a child process,
// since such a run ends the process; the same case with one thread runs
// in-process next to it, and the two must end alike.
//
// Besides the sanitizers' findings the target stops on: a status that no
// failure of the program has, a complete run that keeps memory, a complete
// run whose XML report is not closed, and a run with several threads that
// does not end, or ends with another status, other messages or other files
// than the run with one thread.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/repnode.h"
#include "common/fatal.h"
#include "driver/reset.h"
#include "driver/startup.h"

namespace {

const char *const kValueOptions[] = {
    "-from", "-to",   "-w",          "-win",     "-window",    "-err",    "-res",    "-resolution",
    "-minp", "-minperiod", "-maxp", "-maxperiod", "-minsize", "-maxsize", "-exp",  "-gaps",
};
const char *const kFlags[] = {"-v", "-vv", "-vvv", "-fasta", "-noprint", "-allowsmall", "-nooverlap", "-skipnames"};
// Tokens that are no option or only nearly one.
const char *const kOddTokens[] = {"-h", "-help", "--help", "--version", "-s", "-", "", "-x", "-fast", "-xml"};
const char *const kIntEdges[] = {
    "0",          "1",          "2",          "3",  "-1", "-2147483648", "2147483647", "2147483648",
    "4294967297", "1073741824", "536870912",  "abc", "",  " 7",          "+5",         "12x",
    "5000000",    "5000001",
};
const char *const kExpEdges[] = {"1", "1.0", "1.01", "1.5", "2", "3.0", "nan", "inf", "-inf",
                                 "1e38", "1e-5", "0x2", "abc", "", "1.0000001"};
// Output paths: all inside the target's directory (which is put before
// those that start with a letter), or no file at all.  Standard output is
// never one: naming it moves the process's standard output for good.
const char *const kOutputPaths[] = {"out.xml", "junk.txt", "in.fa", "./in.fa", "",
                                    "nodir/x.xml", "/dev/null", "/",  "a.out", "b.out"};
// The -o formats, and values that are none.
const char *const kFormats[] = {"bed",    "gff3",    "simplerepeat", "trgt", "eh",  "longtr",
                                "hipstr", "gangstr", "straglr",      "html", "BED", "nope", ""};
// -t: one thread, several (run in a child: a run with several threads ends
// the process), or values refused before any thread starts.
const char *const kThreadValues[] = {"1", "2", "3", "4", "0", "-1", "-2147483648", "abc", ""};
const char *const kSeveralThreads[] = {"2", "3", "4"};
// The files a case may leave in the directory, removed before the next one.
const char *const kScratchFiles[] = {"in.fa", "out.xml", "junk.txt", "a.out", "b.out"};

std::string directory;  // the target's own, for the input and the outputs

std::string InDirectory(const std::string &name) { return directory + "/" + name; }

// Every status the program ends with.
const std::set<int> kStatuses = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,  14,
                                 15, 16, 17, 20, 22, 24, 25, 26, 29, 30, 44, 71, 74, 100, 115,
                                 116, -9};

const char kLetters[] = "ACGT";

template <size_t N>
const char *Pick(FuzzedDataProvider &fd, const char *const (&table)[N]) {
  return table[fd.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

// One letter, mostly a base, now and then an ambiguous base, another case
// or a byte that is no letter (a zero byte among them).
char Letter(FuzzedDataProvider &fd) {
  const int kind = fd.ConsumeIntegralInRange(0, 63);
  if (kind < 56) return kLetters[kind & 3];
  if (kind < 60) return "acgt"[kind & 3];
  if (kind < 62) return "Nn"[kind & 1];
  static const char kOdd[] = {'R', 'Y', '-', ' ', '\r', '0', '\x01', '*', '\0'};
  return kOdd[fd.ConsumeIntegralInRange<size_t>(0, sizeof kOdd - 1)];
}

// DNA: stretches of random letters, planted repetitions with a few changed
// letters, and copies of what came before.
std::string Dna(FuzzedDataProvider &fd, size_t cap) {
  std::string s;
  const int pieces = fd.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < pieces && s.size() < cap; ++i) {
    switch (fd.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const int n = fd.ConsumeIntegralInRange(0, 80);
        for (int k = 0; k < n; ++k) s += Letter(fd);
        break;
      }
      case 1:
      case 2: {
        std::string unit;
        const int p = fd.ConsumeIntegralInRange(1, 20);
        for (int k = 0; k < p; ++k) unit += kLetters[fd.ConsumeIntegralInRange(0, 3)];
        const int copies = fd.ConsumeIntegralInRange(2, 15);
        const int changes = fd.ConsumeIntegralInRange(0, 4);
        std::string rep;
        for (int c = 0; c < copies; ++c) rep += unit;
        rep += unit.substr(0, fd.ConsumeIntegralInRange<size_t>(0, unit.size()));
        for (int c = 0; c < changes && !rep.empty(); ++c)
          rep[fd.ConsumeIntegralInRange<size_t>(0, rep.size() - 1)] = Letter(fd);
        s += rep;
        break;
      }
      default:
        if (!s.empty()) {
          const size_t a = fd.ConsumeIntegralInRange<size_t>(0, s.size() - 1);
          const size_t n = fd.ConsumeIntegralInRange<size_t>(1, s.size() - a);
          s += s.substr(a, n);
        }
    }
  }
  if (s.size() > cap) s.resize(cap);
  return s;
}

// Letters cut into lines of `width` (0: one line), with `eol` between.
std::string Lines(const std::string &letters, size_t width, const std::string &eol) {
  if (width == 0) return letters + eol;
  std::string s;
  for (size_t i = 0; i < letters.size(); i += width) s += letters.substr(i, width) + eol;
  return s;
}

std::string Fasta(FuzzedDataProvider &fd) {
  const char *const kNames[] = {"seq1", "", "  spaced name", "\x82 not UTF-8", "a<b>&c",
                                "chr\t1", "x\xE2\x82", "\xF0\x9F\x92\xA9 and more"};
  std::string s;
  const int records = fd.ConsumeIntegralInRange(0, 4);
  for (int r = 0; r < records; ++r) {
    std::string name = Pick(fd, kNames);
    if (fd.ConsumeBool()) name += std::string(fd.ConsumeIntegralInRange(0, 120), 'n');
    const std::string eol = fd.ConsumeIntegralInRange(0, 7) == 0 ? "\r\n" : "\n";
    s += ">" + name + eol;
    s += Lines(Dna(fd, 250), fd.ConsumeIntegralInRange<size_t>(0, 70), eol);
    if (fd.ConsumeIntegralInRange(0, 7) == 0) s += eol;  // a blank line
  }
  if (!s.empty() && fd.ConsumeIntegralInRange(0, 7) == 0) s.pop_back();  // no final line feed
  return s;
}

std::string IntValue(FuzzedDataProvider &fd, const std::string &option) {
  // The resolution stays small or far beyond the input's length: the cost of
  // a search grows fast with it on repetitive inputs.
  const bool resolution = option == "-res" || option == "-err" || option == "-resolution";
  switch (fd.ConsumeIntegralInRange(0, 3)) {
    case 0: return Pick(fd, kIntEdges);
    case 1:
      if (resolution) return std::to_string(fd.ConsumeIntegralInRange(3000, 6000));
      return std::to_string(fd.ConsumeIntegralInRange(1, 6000));
    default:
      if (resolution) return std::to_string(fd.ConsumeIntegralInRange(1, 4));
      return std::to_string(fd.ConsumeIntegralInRange(1, 60));
  }
}

std::string ExpValue(FuzzedDataProvider &fd) {
  if (fd.ConsumeBool()) return Pick(fd, kExpEdges);
  return std::to_string(1.0 + fd.ConsumeIntegralInRange(0, 4000) / 400.0);
}

struct Case {
  std::vector<std::string> args;
  std::string file;        // written to in.fa
  bool hasFile = false;
  std::string xml;         // "out.xml" when the last -xmloutput names it
};

Case Make(FuzzedDataProvider &fd) {
  Case c;
  const int input = fd.ConsumeIntegralInRange(0, 7);
  const bool fasta = input <= 2;
  // Options with their values, kept together when -fasta is put among them.
  std::vector<std::vector<std::string>> groups;
  const int options = fd.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < options; ++i) {
    const int kind = fd.ConsumeIntegralInRange(0, 17);
    if (kind == 16) {
      groups.push_back({fd.ConsumeBool() ? "-t" : "-threads", Pick(fd, kThreadValues)});
    } else if (kind == 17) {
      // -o FORMAT=FILE, now and then without the '=' or with no file.
      std::string value = Pick(fd, kFormats);
      const int form = fd.ConsumeIntegralInRange(0, 7);
      if (form == 0) {
        value += "=";
      } else if (form != 1) {
        std::string path = Pick(fd, kOutputPaths);
        if (!path.empty() && path[0] != '/') path = InDirectory(path);
        value += "=" + path;
      }
      groups.push_back({"-o", value});
    } else if (kind < 9) {
      const std::string option = Pick(fd, kValueOptions);
      groups.push_back({option, option == "-exp" ? ExpValue(fd) : IntValue(fd, option)});
    } else if (kind < 12) {
      groups.push_back({Pick(fd, kFlags)});
    } else if (kind < 15) {
      const bool xml = fd.ConsumeBool();
      std::string path = Pick(fd, kOutputPaths);
      if (!path.empty() && path[0] != '/') path = InDirectory(path);
      groups.push_back({xml ? "-xmloutput" : "-filter", path});
    } else {
      groups.push_back({Pick(fd, kOddTokens)});
    }
  }
  if (fasta && fd.ConsumeIntegralInRange(0, 7) != 0)
    groups.insert(groups.begin() + fd.ConsumeIntegralInRange<size_t>(0, groups.size()), {"-fasta"});
  bool walked = true;  // the option walk reaches this group
  for (const auto &g : groups) {
    c.args.insert(c.args.end(), g.begin(), g.end());
    if (!walked) continue;
    // The walk ends at an odd token.
    const bool flag = std::find(std::begin(kFlags), std::end(kFlags), g[0]) != std::end(kFlags);
    if (g.size() == 1 && !flag) walked = false;
    if (g[0] == "-xmloutput") c.xml = g[1] == InDirectory("out.xml") ? "out.xml" : "";
  }
  switch (input) {
    case 0:
    case 1:
    case 2:
      c.file = Fasta(fd);
      c.hasFile = true;
      c.args.push_back(InDirectory("in.fa"));
      break;
    case 3:
      c.file = Lines(Dna(fd, 400), fd.ConsumeIntegralInRange<size_t>(0, 70), "\n");
      c.hasFile = true;
      c.args.push_back(InDirectory("in.fa"));
      break;
    case 4:
    case 5: {
      // A sequence after -s: no path separator, so that it never names a
      // file outside the directory when the walk takes it for one.
      std::string s = Dna(fd, 400);
      for (char &ch : s)
        if (ch == '/' || ch == '\0') ch = 'N';
      c.args.push_back("-s");
      c.args.push_back(s);
      break;
    }
    case 6:
      c.file = fd.ConsumeRandomLengthString(1000);
      c.hasFile = true;
      c.args.push_back(InDirectory("in.fa"));
      break;
    default:
      c.args.push_back(InDirectory(fd.ConsumeBool() ? "missing.fa" : "."));
  }
  // Now and then several threads for the whole case, drawn last so that the
  // draws above keep their meaning for the units of the corpus.
  const size_t threads = fd.ConsumeIntegralInRange<size_t>(0, 7);
  if (threads >= 1 && threads <= std::size(kSeveralThreads))
    c.args.insert(c.args.begin(), {"-t", kSeveralThreads[threads - 1]});
  return c;
}

void WriteInput(const std::string &text) {
  FILE *f = std::fopen(InDirectory("in.fa").c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string ReadText(const std::string &path) {
  std::string s;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

[[noreturn]] void Finding(const char *what, int code) {
  std::fprintf(stderr, "quarn_fuzz: %s (status %d)\n", what, code);
  std::abort();
}

void RemoveDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char tmpl[] = "/tmp/quarn-fuzz-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) std::abort();
  directory = tmpl;
  std::atexit(RemoveDirectory);
  // The program's standard output is of no interest; its messages on
  // standard error are silenced with -close_fd_mask=2.
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) std::abort();
  close(null);
  TrackAllocations(true);
  embeddedRun = true;
  return 0;
}

namespace {

// The case with one thread where it asks for several; empty when it does not.
std::vector<std::string> OneThreadTwin(const std::vector<std::string> &args) {
  std::vector<std::string> twin = args;
  bool several = false;
  for (size_t i = 0; i + 1 < twin.size(); ++i) {
    if (twin[i] != "-t" && twin[i] != "-threads") continue;
    if (std::find(std::begin(kSeveralThreads), std::end(kSeveralThreads), twin[i + 1]) ==
        std::end(kSeveralThreads))
      continue;
    twin[i + 1] = "1";
    several = true;
  }
  return several ? twin : std::vector<std::string>();
}

// What a run left: its streams (when captured) and the files of the
// directory, reports with their time stamp cut out. The html page shows the
// whole command line, -t included, so it is left out.
std::map<std::string, std::string> Outputs() {
  std::map<std::string, std::string> files;
  for (const char *name : {"out.xml", "junk.txt", "a.out", "b.out", "stdout.txt", "stderr.txt"}) {
    std::string text = ReadText(InDirectory(name));
    if (text.find("<!DOCTYPE html") != std::string::npos) continue;
    const size_t time = text.find("<time>"), end = text.find("</time>");
    if (time != std::string::npos && end != std::string::npos && time < end) text.erase(time, end - time);
    files[name] = text;
  }
  return files;
}

// Sends standard output and standard error to files of the directory, and
// back.
struct CapturedStreams {
  int out = -1, err = -1;
  void Start() {
    std::fflush(stdout);
    std::fflush(stderr);
    out = dup(1);
    err = dup(2);
    int o = open(InDirectory("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(InDirectory("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) std::abort();
    close(o);
    close(e);
  }
  void Stop() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (dup2(out, 1) < 0 || dup2(err, 2) < 0) std::abort();
    close(out);
    close(err);
  }
};

std::vector<char *> Argv(std::vector<std::string> &args) {
  static char name[] = "quarn";
  std::vector<char *> argv = {name};
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs the case in-process; its status.
int RunHere(std::vector<std::string> args) {
  std::vector<char *> argv = Argv(args);
  ResetRun();
  int code = -1000;
  try {
    RunProgram(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const RunEnded &end) {
    code = end.code;
  }
  return code;
}

// Runs the case in a child process, its streams captured; its status as the
// system reports it. A run that has not ended after a minute is a finding
// (with -timeout below that, libFuzzer reports it first, as a time-out).
int RunInChild(std::vector<std::string> args) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    CapturedStreams streams;
    streams.Start();
    std::signal(SIGALRM, SIG_DFL);  // libFuzzer's own handler is inherited
    alarm(60);
    _exit(RunHere(std::move(args)) & 0xff);
  }
  int wstatus = 0;
  pid_t ended;
  while ((ended = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
  }
  if (ended != pid) std::abort();
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGALRM) Finding("a run with several threads hangs", -1);
  if (!WIFEXITED(wstatus)) Finding("a run with several threads died of a signal", WTERMSIG(wstatus));
  return WEXITSTATUS(wstatus);
}

void Prepare(const Case &c) {
  for (const char *file : kScratchFiles) std::remove(InDirectory(file).c_str());
  std::remove(InDirectory("stdout.txt").c_str());
  std::remove(InDirectory("stderr.txt").c_str());
  if (c.hasFile) WriteInput(c.file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size) {
  FuzzedDataProvider fd(data, size);
  Case c = Make(fd);
  Prepare(c);

  // QUARN_FUZZ_SHOW=DIR shows each command line and its input, and copies
  // the input to DIR/in.fa (to replay a finding: quarn_fuzz FILE).
  static const char *show = std::getenv("QUARN_FUZZ_SHOW");
  if (show != nullptr) {
    if (c.hasFile) {
      FILE *copy = std::fopen((std::string(show) + "/in.fa").c_str(), "wb");
      if (copy != nullptr) {
        std::fwrite(c.file.data(), 1, c.file.size(), copy);
        std::fclose(copy);
      }
    }
    std::fprintf(stderr, "quarn_fuzz: quarn");
    for (const std::string &a : c.args) std::fprintf(stderr, " '%s'", a.c_str());
    std::fprintf(stderr, "\nquarn_fuzz: in.fa holds %zu bytes:\n%s\n", c.file.size(), c.file.c_str());
  }

  // With several threads: that run first, in a child, then its twin here.
  const std::vector<std::string> twin = OneThreadTwin(c.args);
  std::map<std::string, std::string> several;
  int severalStatus = 0;
  if (!twin.empty()) {
    severalStatus = RunInChild(c.args);
    several = Outputs();
    Prepare(c);
  }
  CapturedStreams streams;
  if (!twin.empty()) streams.Start();
  const int code = RunHere(twin.empty() ? c.args : twin);
  if (!twin.empty()) streams.Stop();
  if (!kStatuses.count(code)) Finding("unknown status", code);
  if (!twin.empty()) {
    if ((code & 0xff) != severalStatus) Finding("another status with several threads", severalStatus);
    if (Outputs() != several) Finding("other output with several threads", code);
  }
  ReleaseRepNodePool();
  if (code == 0 && LiveAllocations() != 0) Finding("memory kept after a complete run", code);
  const bool longForm = c.args.size() > 0 && (c.args[0] == "--version" || c.args[0] == "--help");
  if (code == 0 && c.xml == "out.xml" && !longForm) {
    const std::string xml = ReadText(InDirectory("out.xml"));
    const std::string tail = "</results>\n<errorcode>0</errorcode>\n</quarn>\n";
    if (xml.size() < tail.size() || xml.compare(xml.size() - tail.size(), tail.size(), tail) != 0)
      Finding("report of a complete run not closed", code);
  }
  ResetRun();
  return 0;
}
