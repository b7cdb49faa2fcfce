#include "driver/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>


namespace {

using Clock = std::chrono::steady_clock;

// Refreshes of the line at most this often.
constexpr auto kRefresh = std::chrono::milliseconds(250);

struct Progress {
  bool active = false;         // the line is kept
  bool shown = false;          // the line is on the terminal now
  std::int64_t total = 0;      // bytes of the input
  std::int64_t before = 0;     // letters of the sequences done
  std::int64_t current = 0;    // letters of the current sequence done
  int records = 0;
  Clock::time_point start, last;
  std::mutex lock;             // the reader and the writer of a threaded run
};

Progress progress;

void WriteAll(const char *text, size_t length) {
  while (length > 0) {
    ssize_t put = write(STDERR_FILENO, text, length);
    if (put <= 0) return;
    text += put;
    length -= static_cast<size_t>(put);
  }
}

// "\r" and the erase-line control.
void Erase() {
  if (!progress.shown) return;
  WriteAll("\r\033[K", 4);
  progress.shown = false;
}

void Show(Clock::time_point now) {
  long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - progress.start).count());
  std::int64_t done = progress.before + progress.current;
  double share = progress.total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(progress.total) : 0.0;
  if (share > 100.0) share = 100.0;
  char line[160];
  // The letters done against the bytes of the input, which count line ends
  // and name lines too: the share is that of the input read, nearly.
  int n = std::snprintf(line, sizeof line,
                        "\r\033[Kquarn: %d record%s, %.1f Mb read, %.1f MB of input (%.0f%%), %ld:%02ld",
                        progress.records, progress.records == 1 ? "" : "s", static_cast<double>(done) / 1e6,
                        static_cast<double>(progress.total) / 1e6, share, seconds / 60, seconds % 60);
  if (n > 0) WriteAll(line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
  progress.shown = true;
  progress.last = now;
}

// A stream over a terminal's descriptor that erases the line before each
// write, so that messages never mix with it.
struct Terminal {
  int fd;
};
Terminal terminalOut{STDOUT_FILENO}, terminalErr{STDERR_FILENO};

ssize_t WriteTerminal(void *cookie, const char *buffer, size_t size) {
  const Terminal &t = *static_cast<Terminal *>(cookie);
  std::lock_guard<std::mutex> hold(progress.lock);
  Erase();
  size_t done = 0;
  while (done < size) {
    ssize_t put = write(t.fd, buffer + done, size - done);
    if (put <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

// Replaces `stream` by a stream that erases the line first, keeping the
// buffering a terminal gets.
void WrapTerminal(FILE *&stream, Terminal &t, int mode) {
  cookie_io_functions_t io = {nullptr, WriteTerminal, nullptr, nullptr};
  std::fflush(stream);
  FILE *wrapped = fopencookie(&t, "w", io);
  if (wrapped == nullptr) return;
  std::setvbuf(wrapped, nullptr, mode, mode == _IONBF ? 0 : BUFSIZ);
  stream = wrapped;
}

}  // namespace

void ProgressStart(std::int64_t total) {
  if (quiet || !isatty(STDERR_FILENO)) return;
  progress.active = true;
  progress.total = total;
  progress.start = Clock::now();
  progress.last = progress.start - kRefresh;
  WrapTerminal(stderr, terminalErr, _IONBF);
  if (isatty(STDOUT_FILENO)) WrapTerminal(stdout, terminalOut, _IOLBF);
}

void ProgressRecord() {
  if (!progress.active) return;
  std::lock_guard<std::mutex> hold(progress.lock);
  progress.before += progress.current;
  progress.current = 0;
  progress.records += 1;
}

void ProgressLetters(std::int64_t end) {
  if (!progress.active) return;
  std::lock_guard<std::mutex> hold(progress.lock);
  if (end > progress.current) progress.current = end;
  Clock::time_point now = Clock::now();
  if (now - progress.last >= kRefresh) Show(now);
}

void ProgressEnd() {
  if (!progress.active) return;
  std::lock_guard<std::mutex> hold(progress.lock);
  Erase();
  progress.active = false;
}
