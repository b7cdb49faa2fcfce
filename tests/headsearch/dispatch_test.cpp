// The period bands of the dispatchers: each period goes to the member its
// band names, and to no other.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/global_head.h"
#include "factorization/factorize.h"
#include "headsearch/headsearch.h"
#include "headsearch/window_picture.h"
#include "approximate/state.h"

using namespace testwin;

namespace {

struct Band {
  void (*member)();
  int lo, hi;
};

struct Area {
  const char *name;
  int minBnd, head, maxBnd;
  std::vector<Band> bands;  // worked out from the distances by hand
};

const Area kAreas[] = {
    // prevDist 19 < nextDist 28, hlfNxtDist 14 <= prevDist; t = 15, curMaxPer 24.
    {"FindHeadGDR1", -1, 20, 50,
     {{FreeFindAllHeadGDR, 2, 9}, {RightFreeFindAllHeadGDR, 10, 14}, {FindAllHeadGDR, 15, 15},
      {BriefFindAllHeadGDR, 16, 24}}},
    // prevDist 3, nextDist 28, hlfNxtDist 14 > prevDist; curMaxPer 16.
    {"FindHeadGDR1OnlyRight", 10, 15, 45,
     {{RightFreeFindAllHeadGDR, 2, 3}, {FindOnlyRightHeadGDR, 4, 14},
      {BriefFindAllHeadGDR, 15, 16}}},
    // prevDist 29 > nextDist 18, hlfPrvDist 14 <= nextDist; t = 15, curMaxPer 24.
    {"FindHeadGDR2", -1, 30, 50,
     {{FreeFindAllHeadGDR, 2, 9}, {LeftFreeFindAllHeadGDR, 10, 14}, {FindAllHeadGDR, 15, 15},
      {BriefFindAllHeadGDR, 16, 24}}},
    // prevDist 28, nextDist 3, hlfPrvDist 14 > nextDist; curMaxPer 16.
    {"FindHeadGDR2OnlyLeft", 0, 30, 35,
     {{LeftFreeFindAllHeadGDR, 2, 3}, {FindOnlyLeftHeadGDR, 4, 14},
      {BriefFindAllHeadGDR, 15, 16}}},
    // prevDist = nextDist = 19; t = 12, curMaxPer 19.
    {"FindHeadGDR3", -1, 20, 41,
     {{FreeFindAllHeadGDR, 2, 9}, {FindAllHeadGDR, 10, 12}, {BriefFindAllHeadGDR, 13, 19}}},
};

void (*MemberFor(const std::vector<Band> &bands, int p))() {
  for (const Band &b : bands)
    if (b.lo <= p && p <= b.hi) return b.member;
  return nullptr;
}

std::vector<Rec> RunAt(const Window &w, int k, int p, const Area &a, void (*member)()) {
  BeginLevel(w, k, p, p);
  SetHead(a.minBnd, a.head, a.maxBnd, p);
  if (member == nullptr)
    FindHeadGDR();
  else
    member();
  std::vector<Rec> got = TakeRecords();
  EndLevel();
  return got;
}

class Dispatch : public testing::TestWithParam<Area> {};

TEST_P(Dispatch, EachPeriodGoesToItsBand) {
  const Area &a = GetParam();
  std::mt19937 rng(3);
  int nonEmpty = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const int k = 1 + trial % 2;
    Window w = MakeWindow(RandomLetters(rng, 60, 2));
    for (int p = 2; p <= 30; ++p) {
      void (*member)() = MemberFor(a.bands, p);
      std::vector<Rec> got = RunAt(w, k, p, a, nullptr);
      if (member == nullptr) {
        EXPECT_TRUE(got.empty()) << "p=" << p;
        continue;
      }
      EXPECT_EQ(got, RunAt(w, k, p, a, member)) << "p=" << p;
      nonEmpty += !got.empty();
    }
  }
  EXPECT_GT(nonEmpty, 100);
}

INSTANTIATE_TEST_SUITE_P(HeadSearch, Dispatch, testing::ValuesIn(kAreas),
                         [](const auto &info) { return std::string(info.param.name); });

// Block boundary h = 40 with maxRepBnd 51 (nextDist 9) and maxSumFact 18.
TEST(GlobalDispatch, BandsUpToTheBlockSum) {
  const std::vector<Band> bands = {{FreeFindAllGlobalHeadGDR, 2, 4},
                                   {FindAllGlobalHeadGDR, 5, 9},
                                   {FindOnlyLeftGlobalHeadGDR, 10, 16}};
  int sums[2] = {0, 18};
  std::mt19937 rng(9);
  int nonEmpty = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const int k = 1 + trial % 2;
    Window w = MakeWindow(RandomLetters(rng, 60, 2));
    for (int p = 2; p <= 30; ++p) {
      void (*member)() = MemberFor(bands, p);
      std::vector<Rec> runs[2];
      for (int direct = 0; direct < 2; ++direct) {
        BeginLevel(w, k, p, p);
        maxSumFact = sums;
        curBlock = 1;
        SetHead(0, 40, 51, p);
        if (!direct)
          FindGlobalHeadGDR0();
        else if (member != nullptr)
          member();
        runs[direct] = TakeRecords();
        EndLevel();
      }
      maxSumFact = nullptr;
      EXPECT_EQ(runs[0], runs[1]) << "p=" << p;
      nonEmpty += !runs[0].empty();
    }
  }
  EXPECT_GT(nonEmpty, 100);
}

// The start search tries the periods up to the end of global factor 1 over
// two, less one; the end search those up to the block sum less two.
TEST(GlobalDispatch, StartAndEndPeriodRanges) {
  Window w = MakeWindow(std::string(40, 'a'));
  int ends[] = {0, 1, 21, 30, 41};
  int sums[2] = {0, 12};
  for (auto [k, start, end] : std::vector<std::tuple<int, int, int>>{{1, 9, 10}, {2, 9, 10}}) {
    BeginLevel(w, k, 2, 20);
    factorEnds = ends;
    blockSize = 2;
    FindStartGlobalHeadGDR();
    EXPECT_EQ(Period, start + 1);
    maxSumFact = sums;
    curBlock = 1;
    testing::internal::CaptureStdout();
    FindFinalGlobalHeadGDR();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Period, end + 1);
    TakeRecords();
    EndLevel();
  }
  factorEnds = nullptr;
  maxSumFact = nullptr;
}

// An exact tandem window whose block sum reaches half the window: the end
// search reports the whole window for p, 2p, 3p ... and records (0, n + 1).
TEST(GlobalDispatch, WholeWindowRepeatAtEveryMultipleOfThePeriod) {
  std::string letters;
  for (int i = 0; i < 10; ++i) letters += "acg";
  Window w = MakeWindow(letters);
  BeginLevel(w, 1, 2, 15);
  int sums[2] = {0, 20};
  maxSumFact = sums;
  curBlock = 1;
  testing::internal::CaptureStdout();
  FindFinalGlobalHeadGDR();
  std::string out = testing::internal::GetCapturedStdout();
  std::string want;
  for (int p : {3, 6, 9, 12, 15})
    want += "The input sequence is a globally-defined repeat of period " + std::to_string(p) +
            " with 0 errors!!!\n";
  EXPECT_EQ(out, want);
  std::vector<Rec> got = TakeRecords();
  for (int p : {3, 6, 9, 12, 15})
    EXPECT_NE(std::find(got.begin(), got.end(), Rec{p, 0, 31}), got.end()) << p;
  EndLevel();
  maxSumFact = nullptr;
}

}  // namespace
