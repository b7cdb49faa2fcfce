#include "output/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <htslib/bgzf.h>
#include <htslib/tbx.h>

#include "common/params.h"
#include "common/status.h"
#include "common/fatal.h"
#include "output/formats.h"
#include "output/overlap.h"
#include "common/records.h"


namespace {

struct Destination {
  const OutputFormat *format;
  std::string path;  // as given; "-" for standard output
  std::string temp;  // temporary twin renamed onto `target`; empty: written in place
  std::string target;  // the file the twin replaces (a symbolic link resolved)
  FILE *file;
  bool started;      // the format's head is written
  mode_t mode = 0;   // of the file written through a twin
  // The file is written compressed (a name ending in ".gz"): the twin above
  // takes the text, which becomes the BGZF twin `packed` (and the index twin
  // `packedIndex`, to be named `target` + `indexSuffix`) when the run
  // succeeds.
  GzipForm gzip = GzipForm::Text;
  std::string packed = std::string();
  std::string packedIndex = std::string();
  const char *indexSuffix = "";
  std::int64_t longest = 0;  // letters of the longest sequence written
  bool uniqueNames = false;  // the format's, or an index that needs each name once
  // Left out with -skipnames for a name met before: sequences, repetitions.
  long long skippedSequences = 0;
  long long skippedReps = 0;
};

std::vector<Destination> destinations;
// The sequence names met so far, kept while an output cannot hold a name
// twice.
std::unordered_set<std::string> namesMet;
FILE *realStdout = nullptr;  // the standard output the run started with, when routed
RecordReceiver receiver = nullptr;  // SetRecordReceiver

// The temporary twins as C strings, for removal from a signal handler.
constexpr int kMaxTwins = 64;
char *twins[kMaxTwins];
volatile std::sig_atomic_t twinCount = 0;

// The signals by which a run is ended from outside (their default action
// ends the process): the twins go first. SIGXFSZ is not among them: start-up
// ignores it, so that a file grown to the size limit fails its write and the
// run ends through the fatal path.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};

// Removes the twins and ends the process by the signal's default action;
// calls only functions safe in a signal handler.
void RemoveTwinsAndDie(int sig) {
  for (int i = 0; i < twinCount; ++i) unlink(twins[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void RememberTwin(const std::string &temp) {
  if (twinCount == 0) {
    // A signal that is ignored, or handled already (by a program the run is
    // part of, such as the fuzz target's driver), is left as it is.
    for (int sig : kEndingSignals) {
      struct sigaction old;
      if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
          old.sa_handler != SIG_DFL)
        continue;
      struct sigaction removing = {};
      removing.sa_handler = RemoveTwinsAndDie;
      sigemptyset(&removing.sa_mask);
      sigaction(sig, &removing, nullptr);
    }
  }
  if (twinCount < kMaxTwins) {
    twins[twinCount] = strdup(temp.c_str());
    twinCount = twinCount + 1;
  }
}

[[noreturn]] void OptionError(const char *value, const char *why) {
  std::fprintf(stderr, "Error: -o %s: %s\n", value, why);
  EndRun(status::kOutputOption, Closing::None);
}

[[noreturn]] void CannotCreate(const std::string &path, int error) {
  std::fprintf(stderr, "Error: cannot create output file '%s': %s\n", path.c_str(),
               std::strerror(error));
  EndRun(status::kOutputOption, Closing::None);
}

// A new temporary file next to `target`, with mode `mode`, remembered for
// removal; its descriptor, or -1 with errno set.
int MakeTwin(const std::string &target, mode_t mode, std::string &name) {
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // A name of its own length, so that any name the file may have fits.
  name = dir + ".quarn-XXXXXX";
  // An ending signal between the file's creation and its being remembered
  // would leave it behind: such signals wait until it is remembered.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  int fd = mkstemp(name.data());
  if (fd >= 0) RememberTwin(name);
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  if (fd < 0) return -1;
  if (fchmod(fd, mode) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Opens the temporary twin of `d.path` next to the file it will replace, with
// the mode the file has or would get; a path that exists as something other
// than a regular file (a device, a pipe) is written in place, as text.
void OpenFile(Destination &d) {
  d.target = d.path;
  struct stat info;
  if (lstat(d.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char *resolved = realpath(d.path.c_str(), nullptr)) {
      d.target = resolved;
      std::free(resolved);
    }
  }
  mode_t mode;
  if (stat(d.target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) CannotCreate(d.path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      d.gzip = GzipForm::Text;
      d.file = std::fopen(d.path.c_str(), "w");
      if (d.file == nullptr) CannotCreate(d.path, errno);
      return;
    }
    mode = info.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  d.mode = mode;
  int fd = MakeTwin(d.target, mode, d.temp);
  if (fd < 0) CannotCreate(d.path, errno);
  if ((d.file = fdopen(fd, "w")) == nullptr) {
    int error = errno;
    close(fd);
    CannotCreate(d.path, error);
  }
}

// Copies the lines of the text file `from` to `to`: with `metaFirst` the
// lines that start with '#' first and then the others, each in its order.
bool CopyLines(const std::string &from, BGZF *to, bool metaFirst) {
  FILE *in = std::fopen(from.c_str(), "r");
  if (in == nullptr) return false;
  bool good = true;
  char *line = nullptr;
  size_t room = 0;
  for (int pass = 0; pass < (metaFirst ? 2 : 1) && good; ++pass) {
    std::rewind(in);
    ssize_t n;
    while (good && (n = getline(&line, &room, in)) > 0) {
      bool meta = line[0] == '#';
      if (!metaFirst || meta == (pass == 0))
        good = bgzf_write(to, line, static_cast<size_t>(n)) == n;
    }
    good = good && std::ferror(in) == 0;
  }
  std::free(line);
  return std::fclose(in) == 0 && good;
}

// Makes the BGZF twin of the text twin of `d` and its index twin; false
// (with a message) when that fails.
bool Pack(Destination &d) {
  int fd = MakeTwin(d.target, d.mode, d.packed);
  BGZF *out = fd < 0 ? nullptr : bgzf_dopen(fd, "w");
  if (out == nullptr) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "Error: cannot create output file '%s': %s\n", d.path.c_str(),
                 std::strerror(errno));
    return false;
  }
  bool good = CopyLines(d.temp, out, d.gzip == GzipForm::GffIndexed);
  good = bgzf_close(out) == 0 && good;
  if (!good) {
    std::fprintf(stderr, "Error: cannot write output file '%s'\n", d.path.c_str());
    return false;
  }
  if (d.gzip == GzipForm::Bgzf) return true;
  // Tabix's own index reaches positions below 2^29; a longer sequence takes
  // the CSI index, with its usual smallest bin of 2^14.
  const bool csi = d.longest >= (std::int64_t{1} << 29);
  d.indexSuffix = csi ? ".csi" : ".tbi";
  fd = MakeTwin(d.target, d.mode, d.packedIndex);
  if (fd >= 0) close(fd);
  const tbx_conf_t &conf = d.gzip == GzipForm::BedIndexed ? tbx_conf_bed : tbx_conf_gff;
  if (fd < 0 || tbx_index_build3(d.packed.c_str(), d.packedIndex.c_str(), csi ? 14 : 0, 1, &conf) != 0) {
    std::fprintf(stderr, "Error: cannot index output file '%s'\n", d.path.c_str());
    return false;
  }
  return true;
}

void Start(Destination &d) {
  if (d.started) return;
  d.started = true;
  if (d.format->head != nullptr) d.format->head(d.file);
}

}  // namespace

bool NamesStandardOutput(const char *value) {
  const char *eq = std::strchr(value, '=');
  return eq != nullptr && std::strcmp(eq + 1, "-") == 0;
}

void RouteStandardOutput() {
  int fd = dup(STDOUT_FILENO);
  if (fd < 0 || (realStdout = fdopen(fd, "w")) == nullptr ||
      dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fprintf(stderr, "Error: cannot write to standard output: %s\n", std::strerror(errno));
    EndRun(status::kOutputOption, Closing::None);
  }
  // Messages on standard output now share standard error: unbuffered, they
  // keep their order with the messages written there directly.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  textReport = false;
}

FILE *RoutedStandardOutput() { return realStdout; }

bool OutputsGiven() { return !destinations.empty(); }

void AddOutput(const char *value) {
  const char *eq = std::strchr(value, '=');
  if (eq == nullptr) OptionError(value, "expected FORMAT=FILE");
  const OutputFormat *format = FindOutputFormat(value, static_cast<size_t>(eq - value));
  if (format == nullptr) {
    std::fprintf(stderr, "Error: -o %s: unknown format (known: %s)\n", value, OutputFormatNames());
    EndRun(status::kOutputOption, Closing::None);
  }
  if (eq[1] == '\0') OptionError(value, "no file given");
  for (const Destination &d : destinations) {
    if (d.format == format) OptionError(value, "this format is already written");
    if (d.path == "-" && std::strcmp(eq + 1, "-") == 0)
      OptionError(value, "another output already goes to standard output");
  }
  destinations.push_back(Destination{format, eq + 1, "", "", nullptr, false});
  Destination &d = destinations.back();
  const size_t n = d.path.size();
  if (n > 3 && d.path.compare(n - 3, 3, ".gz") == 0) d.gzip = format->gzip;
  if (format->letters) lettersWanted = true;
  if (d.path == "-") {
    // Set before the banner by the look-ahead over the command line.
    if (realStdout == nullptr) OptionError(value, "standard output is already in use");
    d.file = realStdout;
  } else {
    OpenFile(d);
  }
  // An index holds the lines of a name together.
  d.uniqueNames = format->uniqueNames || d.gzip == GzipForm::BedIndexed ||
                  d.gzip == GzipForm::GffIndexed;
  recordsWanted = true;
}

void SetRecordReceiver(RecordReceiver r) {
  receiver = r;
  if (r != nullptr) recordsWanted = true;
}

void WriteSequenceRecords(SequenceRecords &seq) {
  if (noOverlap) KeepNonOverlapping(seq.reps);
  if (receiver != nullptr) receiver(seq);
  bool uniqueNames = std::any_of(destinations.begin(), destinations.end(),
                                 [](const Destination &d) { return d.uniqueNames; });
  bool again = uniqueNames && !namesMet.insert(seq.name).second;
  for (Destination &d : destinations) {
    Start(d);
    d.longest = std::max(d.longest, seq.letters);
    if (again && d.uniqueNames) {
      if (skipBadNames) {
        d.skippedSequences += 1;
        d.skippedReps += static_cast<long long>(seq.reps.size());
        continue;
      }
      std::fprintf(stderr,
                   "Error: -o %s: the sequence name '%s' is that of an earlier sequence, and "
                   "this format cannot hold two sequences of one name (-skipnames leaves the "
                   "later ones out)\n",
                   d.format->name, seq.name.c_str());
      EndRun(status::kNameTwice, Closing::Results);
    }
    d.format->sequence(d.file, seq);
  }
}

std::string FileSequenceName(const char *path) {
  std::string base = path;
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base.erase(0, slash + 1);
  size_t dot = base.find('.', 1);
  if (dot != std::string::npos) base.erase(dot);
  if (base.empty() || base == "-" || base == ".") return "sequence";
  return base;
}

bool CloseOutputs(bool keep) {
  bool wanted = keep;
  bool failed = false;
  for (Destination &d : destinations) {
    if (d.file == nullptr) continue;
    if (keep) {
      Start(d);
      if (d.format->tail != nullptr) d.format->tail(d.file);
      if (d.skippedSequences > 0)
        std::fprintf(stderr, "%s: %lld %s named as an earlier one skipped, with %lld %s\n",
                     d.format->name, d.skippedSequences,
                     d.skippedSequences == 1 ? "sequence" : "sequences", d.skippedReps,
                     d.skippedReps == 1 ? "repetition" : "repetitions");
    }
    bool bad = std::fflush(d.file) != 0 || std::ferror(d.file) != 0;
    bad = std::fclose(d.file) != 0 || bad;
    d.file = nullptr;
    failed = failed || bad;
  }
  keep = keep && !failed;
  for (Destination &d : destinations) {
    if (keep && !d.temp.empty() && d.gzip != GzipForm::Text && !Pack(d)) {
      failed = true;
      keep = false;
    }
  }
  for (Destination &d : destinations) {
    if (d.temp.empty()) continue;
    // A compressed file replaces its target, and its index the index beside
    // it (an index of the other kind left there would be taken instead).
    bool packed = d.gzip != GzipForm::Text;
    std::string index = d.target + d.indexSuffix;
    if (keep && (std::rename((packed ? d.packed : d.temp).c_str(), d.target.c_str()) != 0 ||
                 (!d.packedIndex.empty() && std::rename(d.packedIndex.c_str(), index.c_str()) != 0))) {
      std::fprintf(stderr, "Error: cannot create output file '%s': %s\n", d.path.c_str(),
                   std::strerror(errno));
      failed = true;
      keep = false;
    }
    if (keep && !d.packedIndex.empty())
      unlink((d.target + (std::strcmp(d.indexSuffix, ".tbi") == 0 ? ".csi" : ".tbi")).c_str());
    if (!keep || packed) unlink(d.temp.c_str());
    if (!keep)
      for (const std::string &twin : {d.packed, d.packedIndex})
        if (!twin.empty()) unlink(twin.c_str());
    d.temp.clear();
  }
  // Standard output kept for an -o output that an error cut short.
  if (realStdout != nullptr && std::none_of(destinations.begin(), destinations.end(),
                                            [](const Destination &d) { return d.path == "-"; }))
    std::fclose(realStdout);
  realStdout = nullptr;
  // The handler stops looking at the names before they are freed.
  int count = twinCount;
  twinCount = 0;
  for (int i = 0; i < count; ++i) std::free(twins[i]);
  destinations.clear();
  namesMet.clear();
  return wanted && failed;
}
