// The threads a window borrows: the parts of RunParts each run once and
// every helper goes back to the budget; work done as a helper is taken only
// when it ran to its end without writing, and the thread's streams are its
// own again afterwards.
#include "common/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

#include "common/fatal.h"
#include "common/status.h"
#include "common/streams.h"

namespace {

// A budget of `threads` for one test; none again afterwards.
struct Budget {
  explicit Budget(int threads) { SetThreadBudget(threads); }
  ~Budget() { SetThreadBudget(1); }
};

TEST(RunParts, EachPartRunsOnceWhateverTheBudget) {
  for (int threads : {1, 2, 8}) {
    Budget budget(threads);
    std::vector<std::atomic<int>> runs(37);
    RunParts(37, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
    for (const auto &r : runs) EXPECT_EQ(r.load(), 1) << threads;
    int taken = 0;
    for (int more; (more = TakeHelpers(100)) > 0;) taken += more;
    EXPECT_EQ(taken, threads > 1 ? threads : 0);
    GiveBackHelpers(taken);
  }
}

struct WorkCase {
  const char *name;
  void (*work)(int &result);
  bool taken;
};

const WorkCase kWork[] = {
    {"Quiet", [](int &result) { result = 42; }, true},
    {"Writes", [](int &result) { result = 42; std::fputs("Warning\n", Out()); }, false},
    {"WritesToError", [](int &result) { result = 42; std::fputs("x", Err()); }, false},
    {"EndsTheRun", [](int &result) { result = 42; EndRun(status::kNoMemoryHeads, Closing::None); }, false},
    {"NoMemory", [](int &result) { result = 42; throw std::bad_alloc(); }, false},
};

TEST(RunAsHelper, TakenOnlyWhenTheWorkRanQuietlyToItsEnd) {
  for (const WorkCase &c : kWork) {
    int result = 0;
    bool helper = false;
    FILE *const out = Out(), *const err = Err();
    EXPECT_EQ(RunAsHelper([&] {
                helper = OnHelperThread();
                c.work(result);
              }),
              c.taken)
        << c.name;
    EXPECT_EQ(result, 42) << c.name;
    EXPECT_TRUE(helper) << c.name;
    EXPECT_FALSE(OnHelperThread()) << c.name;
    EXPECT_EQ(Out(), out) << c.name;
    EXPECT_EQ(Err(), err) << c.name;
  }
}

}  // namespace
