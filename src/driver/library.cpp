#include "driver/library.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>

#include "common/alloc.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/records.h"
#include "common/status.h"
#include "common/streams.h"
#include "driver/reset.h"
#include "driver/startup.h"
#include "output/formats.h"
#include "output/outputs.h"

namespace {

// Runs in this process take turns: the search's state is the process's.
std::mutex turn;
// The receiver of the run in progress in this process (under `turn`).
const ListedReceiver *activeReceiver = nullptr;
// In a child process: where the repetitions go; -1 in the caller's process.
int resultsPipe = -1;

// `value` as the outputs print it with `format`, read back.
double AsListed(const char *format, float value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return std::strtod(text, nullptr);
}

ListedSequence Listing(const SequenceRecords &seq) {
  ListedSequence listed;
  listed.name = seq.name;
  char *text = nullptr;
  size_t size = 0;
  FILE *bed = open_memstream(&text, &size);
  if (bed == nullptr) throw std::bad_alloc();
  WriteBedSequence(bed, seq);
  const bool written = std::fclose(bed) == 0;
  std::string lines(text != nullptr ? text : "", size);
  std::free(text);
  if (!written) throw std::bad_alloc();
  listed.repeats.reserve(seq.reps.size());
  size_t at = 0;
  for (const RepRecord &rep : seq.reps) {
    const size_t end = lines.find('\n', at) + 1;
    listed.repeats.push_back({rep.start - 1, rep.end, rep.period, rep.length, AsListed("%.2f", rep.exponent),
                              AsListed("%.3f", rep.errorRate), rep.unit, rep.copiesText, rep.alignScore,
                              rep.insertions, rep.deletions, lines.substr(at, end - at)});
    at = end;
  }
  return listed;
}

// The repetitions of a child's sequence as they travel through the pipe:
// numbers in the machine's own form (both ends are one program), strings
// after their length.
void Put(std::string &out, std::int64_t value) {
  out.append(reinterpret_cast<const char *>(&value), sizeof value);
}
void Put(std::string &out, double value) { out.append(reinterpret_cast<const char *>(&value), sizeof value); }
void Put(std::string &out, const std::string &text) {
  Put(out, static_cast<std::int64_t>(text.size()));
  out += text;
}

std::string Frame(const ListedSequence &seq) {
  std::string out(sizeof(std::int64_t), '\0');
  Put(out, seq.name);
  Put(out, static_cast<std::int64_t>(seq.repeats.size()));
  for (const ListedRepeat &r : seq.repeats) {
    for (int v : {r.start, r.end, r.period, r.length, r.alignScore, r.insertions, r.deletions})
      Put(out, static_cast<std::int64_t>(v));
    Put(out, r.copies);
    Put(out, r.errorRate);
    Put(out, r.unit);
    Put(out, r.copiesText);
    Put(out, r.bedLine);
  }
  const std::int64_t length = static_cast<std::int64_t>(out.size() - sizeof(std::int64_t));
  std::memcpy(out.data(), &length, sizeof length);
  return out;
}

// Reads a frame's fields in the order Frame puts them.
class Unframe {
 public:
  explicit Unframe(const std::string &bytes) : bytes_(bytes) {}
  std::int64_t Number() { return Take<std::int64_t>(); }
  double Real() { return Take<double>(); }
  std::string Text() {
    const auto n = static_cast<size_t>(Number());
    std::string text = bytes_.substr(at_, n);
    at_ += n;
    return text;
  }

 private:
  template <class T>
  T Take() {
    T value;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  const std::string &bytes_;
  size_t at_ = 0;
};

ListedSequence Unframed(const std::string &bytes) {
  Unframe in(bytes);
  ListedSequence seq;
  seq.name = in.Text();
  const std::int64_t count = in.Number();
  seq.repeats.reserve(static_cast<size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    ListedRepeat r;
    r.start = static_cast<int>(in.Number());
    r.end = static_cast<int>(in.Number());
    r.period = static_cast<int>(in.Number());
    r.length = static_cast<int>(in.Number());
    r.alignScore = static_cast<int>(in.Number());
    r.insertions = static_cast<int>(in.Number());
    r.deletions = static_cast<int>(in.Number());
    r.copies = in.Real();
    r.errorRate = in.Real();
    r.unit = in.Text();
    r.copiesText = in.Text();
    r.bedLine = in.Text();
    seq.repeats.push_back(std::move(r));
  }
  return seq;
}

bool WriteAll(int fd, const char *bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Fills `bytes` from `fd`; false at the end of the stream (or a read error).
bool ReadAll(int fd, char *bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = read(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// The record receiver of the outputs: each sequence to the caller, or
// through the pipe in a child.
void Receive(const SequenceRecords &seq) {
  ListedSequence listed = Listing(seq);
  if (resultsPipe < 0) {
    (*activeReceiver)(std::move(listed));
    return;
  }
  const std::string frame = Frame(listed);
  // A caller that has stopped reading has stopped the run.
  if (!WriteAll(resultsPipe, frame.data(), frame.size())) _exit(status::kWriteFailed);
}

// Standard output as a run inside another program has it: the listing,
// which the caller does not want, and the warnings, which it does. Keeps the
// lines that start with "Warning", each once, in `kept`, or writes them to
// `fd` (in a child process, which may end at any write).
struct WarningLines {
  std::string line;
  std::string kept;
  std::unordered_set<std::string> seen;
  int fd = -1;

  void Take(const char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      line += bytes[i];
      if (bytes[i] == '\n') End();
    }
  }
  void End() {
    if (line.rfind("Warning", 0) == 0 && seen.insert(line).second) {
      kept += line;
      if (fd >= 0 && !WriteAll(fd, line.data(), line.size())) _exit(status::kWriteFailed);
    }
    line.clear();
  }

  static ssize_t Write(void *cookie, const char *bytes, size_t n) {
    static_cast<WarningLines *>(cookie)->Take(bytes, n);
    return static_cast<ssize_t>(n);
  }
  FILE *Open() {
    cookie_io_functions_t io = {nullptr, Write, nullptr, nullptr};
    return fopencookie(this, "w", io);
  }
};

std::string Contents(FILE *stream, char *&text, size_t &size) {
  std::fclose(stream);
  std::string contents(text != nullptr ? text : "", size);
  std::free(text);
  text = nullptr;
  return contents;
}

// One run on this thread: its status. `out` and `err` stand for standard
// output and standard error (null: the process's own).
EmbeddedEnd RunOnThisThread(const std::vector<std::string> &options, const EmbeddedInput &input, FILE *out,
                            FILE *err) {
  std::vector<std::string> args = {"quarn"};
  args.insert(args.end(), options.begin(), options.end());
  args.emplace_back("-quiet");
  if (input.isSequence) args.emplace_back("-s");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(const_cast<char *>(input.text.c_str()));
  argv.push_back(nullptr);

  // What a run changes in the process besides the search's own state.
  const std::new_handler newHandler = std::get_new_handler();
  struct sigaction fileSizeAction;
  sigaction(SIGXFSZ, nullptr, &fileSizeAction);

  // In a child process the run is the last thing done: what it leaves goes
  // with the process.
  const bool inChild = resultsPipe >= 0;
  TrackAllocations(!inChild);
  ResetRun();
  embeddedRun = true;
  SetRecordReceiver(Receive);
  copiesWanted = true;
  failuresAlwaysCopied = true;
  if (input.isSequence) SetGivenSequenceLength(static_cast<std::int64_t>(input.text.size()));
  threadStdout = out;
  threadStderr = err;
  EmbeddedEnd end;
  try {
    RunProgram(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const RunEnded &ended) {
    end.status = ended.code;
  } catch (const EmbeddedStop &) {
    end.stopped = true;
  }
  if (inChild) return end;
  threadStdout = nullptr;
  threadStderr = nullptr;
  ResetRun();
  TrackAllocations(false);
  std::set_new_handler(newHandler);
  sigaction(SIGXFSZ, &fileSizeAction, nullptr);
  return end;
}

EmbeddedEnd RunHere(const std::vector<std::string> &options, const EmbeddedInput &input,
                    const ListedReceiver &receiver) {
  // The run's streams live within its turn: a child started by another
  // thread, which flushes every stream it has, finds none of them.
  std::lock_guard<std::mutex> hold(turn);
  EmbeddedEnd end;
  char *text = nullptr;
  size_t size = 0;
  FILE *err = open_memstream(&text, &size);
  WarningLines warnings;
  FILE *out = warnings.Open();
  if (err == nullptr || out == nullptr) {
    if (err != nullptr) Contents(err, text, size);
    if (out != nullptr) std::fclose(out);
    end.status = status::kNoMemory;
    end.message = kNoMemoryMessage;
    return end;
  }
  activeReceiver = &receiver;
  end = RunOnThisThread(options, input, out, err);
  activeReceiver = nullptr;
  std::fclose(out);
  warnings.End();
  end.message = Contents(err, text, size);
  end.warnings = std::move(warnings.kept);
  return end;
}

[[noreturn]] void RunAsChild(const std::vector<std::string> &options, const EmbeddedInput &input, int results,
                             int messages, int warningLines) {
  // Only this thread lives on here, and nothing of the caller's program runs.
  const int null = open("/dev/null", O_RDWR);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(messages, STDERR_FILENO) < 0) _exit(status::kWriteFailed);
  // The caller's handlers (an interpreter's among them) are no handlers of
  // this process.
  for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
    signal(sig, SIG_DFL);
  // Every thread of the run writes its standard output through `stdout`;
  // this function never returns, so the filter lives as long as they do.
  WarningLines warnings;
  warnings.fd = warningLines;
  FILE *out = warnings.Open();
  if (out == nullptr) _exit(status::kNoMemory);
  stdout = out;
  resultsPipe = results;
  const EmbeddedEnd end = RunOnThisThread(options, input, nullptr, nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(end.status & 0xff);
}

std::string Messages(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace

// The child of a run, as its EmbeddedCancel knows it.
struct EmbeddedChild {
  // Notes the child that started; false when the run was cancelled before
  // (the child is then killed).
  static bool Started(EmbeddedCancel *cancel, pid_t child) {
    if (cancel == nullptr) return true;
    std::lock_guard<std::mutex> hold(cancel->lock_);
    if (cancel->cancelled_) {
      kill(child, SIGKILL);
      return false;
    }
    cancel->child_ = child;
    return true;
  }
  // The child is about to be waited for: it is no longer killed. Whether the
  // run was cancelled.
  static bool Ending(EmbeddedCancel *cancel) {
    if (cancel == nullptr) return false;
    std::lock_guard<std::mutex> hold(cancel->lock_);
    cancel->child_ = 0;
    return cancel->cancelled_;
  }
};

void EmbeddedCancel::Cancel() {
  std::lock_guard<std::mutex> hold(lock_);
  cancelled_ = true;
  if (child_ > 0) kill(child_, SIGKILL);
}

namespace {

EmbeddedEnd RunInChild(const std::vector<std::string> &options, const EmbeddedInput &input,
                       const ListedReceiver &receiver, EmbeddedCancel *cancel) {
  EmbeddedEnd end;
  const int messages = memfd_create("quarn-messages", MFD_CLOEXEC);
  const int warnings = memfd_create("quarn-warnings", MFD_CLOEXEC);
  int results[2] = {-1, -1};
  if (messages < 0 || warnings < 0 || pipe2(results, O_CLOEXEC) != 0) {
    end.status = status::kNoMemory;
    end.message = std::string("Error: cannot start the search: ") + std::strerror(errno) + "\n";
    if (messages >= 0) close(messages);
    if (warnings >= 0) close(warnings);
    return end;
  }
  pid_t child;
  {
    // No run of this process is half done in the child's copy of it.
    std::lock_guard<std::mutex> hold(turn);
    child = fork();
  }
  if (child == 0) {
    close(results[0]);
    RunAsChild(options, input, results[1], messages, warnings);
  }
  close(results[1]);
  if (child < 0) {
    end.status = status::kNoMemory;
    end.message = std::string("Error: cannot start the search: ") + std::strerror(errno) + "\n";
    close(results[0]);
    close(messages);
    close(warnings);
    return end;
  }
  end.stopped = !EmbeddedChild::Started(cancel, child);
  try {
    std::int64_t length;
    std::string frame;
    while (!end.stopped && ReadAll(results[0], reinterpret_cast<char *>(&length), sizeof length)) {
      frame.resize(static_cast<size_t>(length));
      if (!ReadAll(results[0], frame.data(), frame.size())) break;
      receiver(Unframed(frame));
    }
  } catch (const EmbeddedStop &) {
    end.stopped = true;
    kill(child, SIGKILL);
  } catch (...) {
    EmbeddedChild::Ending(cancel);
    kill(child, SIGKILL);
    close(results[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(messages);
    close(warnings);
    throw;
  }
  close(results[0]);
  if (EmbeddedChild::Ending(cancel)) end.stopped = true;
  int wstatus = 0;
  pid_t waited;
  while ((waited = waitpid(child, &wstatus, 0)) < 0 && errno == EINTR) {
  }
  end.message = Messages(messages);
  end.warnings = Messages(warnings);
  close(messages);
  close(warnings);
  if (end.stopped) return end;
  if (waited != child) {
    end.status = status::kUsage;
    end.message += std::string("Error: the end of the search process is not known: ") + std::strerror(errno) + "\n";
  } else if (WIFEXITED(wstatus)) {
    end.status = WEXITSTATUS(wstatus);
  } else {
    end.status = 128 + WTERMSIG(wstatus);
    end.message += std::string("Error: the search process ended on signal ") + std::to_string(WTERMSIG(wstatus)) +
                   " (" + strsignal(WTERMSIG(wstatus)) + ")\n";
  }
  return end;
}

}  // namespace

bool AsksForThreads(const std::vector<std::string> &options) {
  bool several = false;
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] != "-t" && options[i] != "-threads") continue;
    char *end = nullptr;
    const long n = std::strtol(options[i + 1].c_str(), &end, 10);
    several = end != options[i + 1].c_str() && n > 1;
  }
  return several;
}

EmbeddedEnd RunEmbedded(const std::vector<std::string> &options, const EmbeddedInput &input,
                        const ListedReceiver &receiver, bool separate, EmbeddedCancel *cancel) {
  if (input.isSequence && input.text.size() > static_cast<size_t>(INT_MAX)) {
    EmbeddedEnd end;
    end.status = status::kTooLong;
    end.message = "Error: the sequence is longer than " + std::to_string(INT_MAX) + " letters\n";
    return end;
  }
  if (separate || AsksForThreads(options)) return RunInChild(options, input, receiver, cancel);
  return RunHere(options, input, receiver);
}
