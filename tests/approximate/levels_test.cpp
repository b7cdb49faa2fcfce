// One error level run through FixNumErrProgram on a prepared window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "common/repnode.h"
#include "common/params.h"
#include "common/window.h"
#include "factorization/factorize.h"
#include "headsearch/window_picture.h"
#include "approximate/state.h"

using namespace testwin;

namespace {

struct LevelRun {
  int result;
  std::string out;
};

// A 30-letter window of period 3 with a few changes, cut into four s-factors.
LevelRun RunLevel(int k, int minp, std::vector<int> ends, int n = 30) {
  Window w = MakeWindow(Layout(3, Pairs(n, 3, {5, 11, 17, 23})));
  seq_working_copy = w.s();
  seq_original1 = w.s();
  seq_original = w.s() + 1;
  lenWrd = n;
  LastWindow = 1;
  maxPer = n / 2;
  minperiod = minp;
  maxperiod = maxPer;
  numFact = static_cast<int>(ends.size()) - 1;
  factorEnds = ends.data();
  // Each s-factor copies from itself: what the copying finds does not
  // matter here, only that it reads inside the window.
  std::vector<int> copies = ends;
  copyEnds = copies.data();
  oldPerBnd = maxPer + 1;
  allReps = NewListArray(oldPerBnd);
  maxNumErr = k;
  testing::internal::CaptureStdout();
  int r = FixNumErrProgram();
  LevelRun run{r, testing::internal::GetCapturedStdout()};
  for (int p = 0; p < oldPerBnd; ++p) FreeRepList(allReps[p]);
  std::free(allReps);
  allReps = nullptr;
  factorEnds = nullptr;
  copyEnds = nullptr;
  minperiod = 1;
  maxperiod = -1;
  return run;
}

TEST(Level, RunsWhileTheWindowHasEnoughFactors) {
  const std::vector<int> four = {0, 1, 5, 12, 31};
  for (int k : {1, 2}) {
    LevelRun run = RunLevel(k, 1, four);
    EXPECT_EQ(run.result, 1) << "k=" << k;
    EXPECT_EQ(run.out.find("Warning"), std::string::npos);
  }
  LevelRun run = RunLevel(3, 1, four);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "Warning: resolution is too big for this sequence\n");
}

TEST(Level, TooShortForTwiceTheSmallestPeriod) {
  // minPer = 16 at k = 1 needs 32 letters.
  LevelRun run = RunLevel(1, 16, {0, 1, 5, 12, 20, 31});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "Warning: resolution is too big for this sequence\n");
  EXPECT_EQ(dblMinPer, 32);
}

TEST(Level, SmallestPeriodOfTheLevel) {
  for (auto [k, minp, want] : std::vector<std::tuple<int, int, int>>{
           {1, 10, 10}, {3, 1, 6}, {1, 1, 2}, {2, 5, 5}}) {
    RunLevel(k, minp, {0, 1, 2, 3, 5, 12, 31});
    EXPECT_EQ(minPer, want) << "k=" << k << " minperiod=" << minp;
    EXPECT_EQ(dblMinPer, 2 * want);
    EXPECT_EQ(maxNumErr2, k + 2);
  }
}

// Nothing of a level survives into the next one.
TEST(Level, ReleasesEverythingItAllocated) {
  LevelRun run = RunLevel(1, 1, {0, 1, 5, 12, 31});
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(presortLists, nullptr);
  EXPECT_EQ(maxSumFact, nullptr);
  EXPECT_EQ(radFact, nullptr);
  EXPECT_EQ(subRepEnd, nullptr);
  EXPECT_EQ(subRepBgn, nullptr);
  EXPECT_EQ(sortedLists, nullptr);
  EXPECT_EQ(perLists, nullptr);
  EXPECT_EQ(initLists, nullptr);
}

// A head whose area cannot hold a repetition of the smallest period is not
// searched at all.
TEST(HeadStep, AreaTooSmallForSmallestPeriod) {
  Window w = MakeWindow(std::string(40, 'a'));
  BeginLevel(w, 1, 4, 20);
  SetHead(10, 15, 21, 99);  // curMaxPer = (21 - 10 - 3) / 2 = 4
  FindHeadGDR();
  EXPECT_EQ(Period, 4 + 1);
  TakeRecords();
  SetHead(10, 15, 20, 99);  // curMaxPer = 3 < minPer
  FindHeadGDR();
  EXPECT_EQ(Period, 99);
  EXPECT_TRUE(TakeRecords().empty());
  EndLevel();
}

}  // namespace
