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
constexpr int kMaxTwins = 16;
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

// Opens the temporary twin of `d.path` next to the file it will replace, with
// the mode the file has or would get; a path that exists as something other
// than a regular file (a device, a pipe) is written in place.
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
  size_t slash = d.target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : d.target.substr(0, slash + 1);
  // A name of its own length, so that any name the file may have fits.
  std::string temp = dir + ".quarn-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) CannotCreate(d.path, errno);
  d.temp = temp;
  RememberTwin(temp);
  if (fchmod(fd, mode) != 0 || (d.file = fdopen(fd, "w")) == nullptr) {
    int error = errno;
    close(fd);
    CannotCreate(d.path, error);
  }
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
  if (d.path == "-") {
    // Set before the banner by the look-ahead over the command line.
    if (realStdout == nullptr) OptionError(value, "standard output is already in use");
    d.file = realStdout;
  } else {
    OpenFile(d);
  }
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
                                 [](const Destination &d) { return d.format->uniqueNames; });
  bool again = uniqueNames && !namesMet.insert(seq.name).second;
  for (Destination &d : destinations) {
    Start(d);
    if (again && d.format->uniqueNames) {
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
    if (d.temp.empty()) continue;
    if (keep && std::rename(d.temp.c_str(), d.target.c_str()) != 0) {
      std::fprintf(stderr, "Error: cannot create output file '%s': %s\n", d.path.c_str(),
                   std::strerror(errno));
      failed = true;
      keep = false;
    }
    if (!keep) unlink(d.temp.c_str());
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
