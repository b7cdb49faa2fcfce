#include "common/parallel.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/params.h"
#include "common/streams.h"

namespace {

// Threads of the budget that no job and no step holds; it may fall below
// zero while a job starts beside the helpers of another.
std::atomic<int> freeThreads{0};
bool budgetSet = false;
// Helpers one step takes at most: a -t beyond the machine's threads gains
// nothing inside a window.
int mostHelpers = 1;

}  // namespace

void SetThreadBudget(int threads) {
  budgetSet = threads > 1;
  mostHelpers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
  freeThreads.store(budgetSet ? threads : 0);
}

void HoldJobThread() {
  if (budgetSet) freeThreads.fetch_sub(1);
}

void ReleaseJobThread() {
  if (budgetSet) freeThreads.fetch_add(1);
}

int TakeHelpers(int wanted) {
  if (!budgetSet || wanted <= 0) return 0;
  wanted = std::min(wanted, mostHelpers);
  int free = freeThreads.load();
  for (;;) {
    const int taken = std::min(wanted, free);
    if (taken <= 0) return 0;
    if (freeThreads.compare_exchange_weak(free, free - taken)) return taken;
  }
}

void GiveBackHelpers(int count) {
  if (count > 0) freeThreads.fetch_add(count);
}

void RunParts(int parts, const std::function<void(int)> &part) {
  if (parts <= 0) return;
  const int helpers = TakeHelpers(parts - 1);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next.fetch_add(1); i < parts; i = next.fetch_add(1)) part(i);
  };
  std::vector<std::jthread> started;
  try {
    started.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) started.emplace_back(work);
  } catch (const std::system_error &) {
    // Fewer helpers: the parts they would have run are run here.
  } catch (const std::bad_alloc &) {
  }
  work();
  for (std::jthread &t : started) t.join();
  GiveBackHelpers(helpers);
}

void RunBeside(int wanted, const std::function<void()> &own,
               const std::function<void(const std::atomic<bool> &stopping)> &helper) {
  const int helpers = TakeHelpers(wanted);
  std::atomic<bool> stopping{false};
  std::vector<std::jthread> started;
  // Set before the helpers are joined, also when `own` throws.
  struct Stop {
    std::atomic<bool> &stopping;
    std::vector<std::jthread> &started;
    int helpers;
    ~Stop() {
      stopping.store(true, std::memory_order_release);
      for (std::jthread &t : started) t.join();
      GiveBackHelpers(helpers);
    }
  } stop{stopping, started, helpers};
  try {
    started.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) started.emplace_back([&] { helper(stopping); });
  } catch (const std::system_error &) {
    // Fewer helpers: `own` does what they would have done.
  } catch (const std::bad_alloc &) {
  }
  own();
}

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

constexpr size_t kHugePage = size_t{2} << 20;
// Pieces of whole huge pages.
constexpr size_t kMapInPiece = 8 * kHugePage;

bool MapInPiece(std::uintptr_t start, size_t length) {
  if (madvise(reinterpret_cast<void *>(start), length, MADV_POPULATE_WRITE) == 0) return true;
  return errno == EINVAL;
}

}  // namespace

bool MapInPages(char *p, size_t length) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  if (length <= 2 * kMapInPiece || !budgetSet) return MapInPiece(start, length);
  // The first piece reaches the first huge-page boundary past one piece.
  const std::uintptr_t end = start + length;
  const std::uintptr_t first = (start + kMapInPiece) & ~std::uintptr_t{kHugePage - 1};
  const int pieces = 1 + static_cast<int>((end - first + kMapInPiece - 1) / kMapInPiece);
  std::atomic<bool> mapped{true};
  RunParts(pieces, [&](int i) {
    const std::uintptr_t from = i == 0 ? start : first + static_cast<size_t>(i - 1) * kMapInPiece;
    const std::uintptr_t to = i == 0 ? first : std::min<std::uintptr_t>(from + kMapInPiece, end);
    if (!MapInPiece(from, to - from)) mapped.store(false);
  });
  return mapped.load();
}

namespace {

constinit thread_local bool onHelper = false;
constinit thread_local bool helperWrote = false;

// The streams of a helper: whatever is written there marks the work as one
// the window's thread has to do itself.
ssize_t NoteWrite(void *, const char *, size_t size) {
  helperWrote = true;
  return static_cast<ssize_t>(size);
}

}  // namespace

bool OnHelperThread() { return onHelper; }

void AbandonIfHelper() {
  if (onHelper) throw HelperAbandoned{};
}

bool RunAsHelper(const std::function<void()> &work) {
  cookie_io_functions_t io{};
  io.write = NoteWrite;
  FILE *sink = fopencookie(nullptr, "w", io);
  if (sink == nullptr) return false;
  std::setvbuf(sink, nullptr, _IONBF, 0);
  FILE *const saved[] = {threadStdout, threadStderr, output_file, junkfile};
  const bool wasHelper = onHelper;
  threadStdout = threadStderr = output_file = junkfile = sink;
  onHelper = true;
  helperWrote = false;
  bool completed = false;
  try {
    work();
    completed = !helperWrote;
  } catch (const HelperAbandoned &) {
  } catch (const std::bad_alloc &) {
  }
  onHelper = wasHelper;
  threadStdout = saved[0];
  threadStderr = saved[1];
  output_file = saved[2];
  junkfile = saved[3];
  std::fclose(sink);
  return completed;
}
