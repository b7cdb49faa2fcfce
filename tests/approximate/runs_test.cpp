#include "approximate/runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/known_runs.h"
#include "common/params.h"
#include "common/window.h"
#include "support/rep_lists.h"
#include "approximate/state.h"

namespace {

// (trimmed start, period, untrimmed start, end)
using Filed = std::tuple<int, int, int, int>;

class RunAssembly : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseTransReps();
    tooBigReps = 0;
    maxNumErr = 1;
  }
  void TearDown() override { ReleaseTransReps(); }

  // Assembles one level of the window: `lists` by period.
  std::vector<Filed> Level(const std::map<int, std::vector<Rep>> &lists, int minP, bool last) {
    minPer = minP;
    actPerBnd = lists.empty() ? minP + 1 : lists.rbegin()->first + 1;
    perLists = NewListArray(actPerBnd);
    for (const auto &[p, reps] : lists) perLists[p] = MakeList(reps);
    LastWindow = last;
    if (last)
      FindAllRuns();
    else
      FindAllStepRuns();
    EXPECT_EQ(perLists, nullptr);
    std::vector<Filed> out;
    for (int s = 0; s < maxInitPstn; ++s)
      for (const Rep &r : ListOf(initLists[s])) out.emplace_back(s, std::get<0>(r), std::get<1>(r), std::get<2>(r));
    FreeListArray(initLists, maxInitPstn);
    return out;
  }

  std::vector<int> Carried() {
    std::vector<int> out;
    for (TransRep *r = maxTransRep; r != nullptr; r = r->next) out.push_back(r->period);
    return out;
  }
};

TEST_F(RunAssembly, FindRepStartTrimsAnErrorDenseFirstPeriod) {
  // p = 4, k = 1, exclusive start 10: pair x mismatches when position x + 4 changed.
  struct Case {
    std::vector<int> changed;
    int expect;
  } cases[] = {
      {{16, 17}, 13},              // pairs 11..14: match, mismatch, mismatch, match: 16 > 15
      {{16}, 10},                  // match, mismatch, match: 8 <= 10
      {{15, 16, 17, 18, 19}, 15},  // five leading mismatches all go
      {{}, 10},
  };
  for (const Case &c : cases) {
    TestWindow window(PeriodicWith(4, 40, c.changed));
    seq_original2 = seq_original - 2;
    repPrd = 4;
    EXPECT_EQ(FindRepStart(10), c.expect);
    // The mirror: the same pattern read from the right end.
    std::string text(seq_original, 40);
    std::reverse(text.begin(), text.end());
    TestWindow reversed(text);
    seq_original2 = seq_original - 2;
    int e = 41 - 10;
    FindRepEnd(e);
    EXPECT_EQ(e, 41 - c.expect);
  }
}

// Naive reading of the start trimming: the last matching pair x <= a + p that
// follows a mismatch, with the mismatches from a + 1 on denser than
// (p + k) / 2p before it, gives the start x - 1; leading mismatches always go.
int NaiveStart(const std::string &s, int a, int p, int k) {
  auto differs = [&](int x) { return s[x - 1] != s[x - 1 + p]; };
  int x = a + 1, result = a;
  while (differs(x)) ++x;
  if (x > a + 1) result = x - 1;
  for (int y = x + 1; y <= a + p; ++y) {
    if (differs(y) || !differs(y - 1)) continue;
    long long c = 0;
    for (int z = a + 1; z < y; ++z) c += differs(z);
    if (2LL * p * c > static_cast<long long>(y - a - 1) * (p + k)) result = y - 1;
  }
  return result;
}

// Long arrays trimmed at many periods inside one stage scope, where the scans
// jump over the runs that earlier trims remembered.
TEST_F(RunAssembly, TrimmingThroughRememberedStretchesAgreesWithNaive) {
  std::mt19937 rng(29);
  for (int round = 0; round < 200; ++round) {
    int unit = 1 + static_cast<int>(rng() % 20);
    int n = 300 + static_cast<int>(rng() % 300);
    std::vector<int> changed;
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) changed.push_back(unit + 1 + static_cast<int>(rng() % (n - unit)));
    std::string text = PeriodicWith(unit, n, changed, round);
    std::string back(text.rbegin(), text.rend());
    TestWindow window(text);
    seq_original2 = seq_original - 2;
    KnownRunScope scope;
    for (int i = 0; i < 40; ++i) {
      int p = i % 2 == 0 ? unit * (1 + static_cast<int>(rng() % 6)) : 1 + static_cast<int>(rng() % 60);
      if (4 * p + 4 > n) continue;
      repPrd = p;
      maxNumErr = 1 + static_cast<int>(rng() % 4);
      // A run has an agreeing pair in its first and in its last period.
      auto agrees = [p](const std::string &s, int x) {
        for (int y = x + 1; y <= x + p; ++y)
          if (s[y - 1] == s[y - 1 + p]) return true;
        return false;
      };
      int a = 1 + static_cast<int>(rng() % (n - 2 * p - 1));
      if (agrees(text, a)) {
        ASSERT_EQ(FindRepStart(a), NaiveStart(text, a, p, maxNumErr)) << text << " a=" << a << " p=" << p;
      }
      int e = 2 * p + 2 + static_cast<int>(rng() % (n - 2 * p));
      if (!agrees(back, n + 1 - e)) continue;
      int end = e;
      FindRepEnd(end);
      ASSERT_EQ(end, n + 1 - NaiveStart(back, n + 1 - e, p, maxNumErr)) << text << " e=" << e << " p=" << p;
    }
  }
}

TEST_F(RunAssembly, TrimmingAgreesWithNaiveAndMirrorOnRandomRuns) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    int p = 2 + static_cast<int>(rng() % 12);
    int k = 1 + static_cast<int>(rng() % 4);
    int n = 4 * p + 10 + static_cast<int>(rng() % 40);
    int a = p + static_cast<int>(rng() % (n - 4 * p - 4));
    int e = a + 2 * p + 2 + static_cast<int>(rng() % (n - a - 2 * p - 1));
    // A few substitutions near both ends of the run.
    std::vector<int> changed;
    int count = static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) changed.push_back(a + 1 + p + static_cast<int>(rng() % p));
    for (int i = 0; i < count; ++i) changed.push_back(e - 1 - static_cast<int>(rng() % p));
    std::string text = PeriodicWith(p, n, changed, round);
    maxNumErr = k;
    repPrd = p;
    TestWindow window(text);
    seq_original2 = seq_original - 2;
    EXPECT_EQ(FindRepStart(a), NaiveStart(text, a, p, k)) << text << " a=" << a << " p=" << p;
    int end = e;
    FindRepEnd(end);
    std::string back(text.rbegin(), text.rend());
    TestWindow reversed(back);
    seq_original2 = seq_original - 2;
    EXPECT_EQ(end, n + 1 - FindRepStart(n + 1 - e)) << text << " e=" << e << " p=" << p;
  }
}

TEST_F(RunAssembly, OverlapOfTwoPeriodsJoins) {
  TestWindow window(PeriodicWith(5, 60, {}));
  using V = std::vector<Filed>;
  // Exact letters: trimming keeps the bounds.
  EXPECT_EQ(Level({{5, {{5, 0, 30}, {5, 20, 45}}}}, 5, true), (V{{0, 5, 0, 45}}));
  EXPECT_EQ(Level({{5, {{5, 0, 30}, {5, 21, 45}}}}, 5, true), (V{{0, 5, 0, 30}, {21, 5, 21, 45}}));
  // The absorbed repetition's end becomes the run's end, also when it is smaller.
  EXPECT_EQ(Level({{5, {{5, 0, 40}, {5, 10, 30}, {5, 50, 61}}}}, 5, true), (V{{0, 5, 0, 30}, {50, 5, 50, 61}}));
}

TEST_F(RunAssembly, ManyRunsKeepTheirOrderInTheStartLists) {
  // More runs than are ever held back before going into their start lists.
  TestWindow window(std::string(400, 'A'));
  using V = std::vector<Filed>;
  std::vector<Rep> threes, fours, tens;
  V expect;
  for (int i = 0; i < 12; ++i) {
    threes.push_back({3, 30 * i, 30 * i + 20});
    fours.push_back({4, 30 * i, 30 * i + 20});
    // Same start: period 4 is assembled first, so period 3 comes first.
    expect.push_back({30 * i, 3, 30 * i, 30 * i + 20});
    expect.push_back({30 * i, 4, 30 * i, 30 * i + 20});
  }
  EXPECT_EQ(Level({{3, threes}, {4, fours}}, 3, true), expect);

  // Window variant, step 200: the last run reaches the window end and is
  // left to the next window, the nine before it stay.
  step = 200;
  expect.clear();
  for (int i = 0; i < 9; ++i) {
    tens.push_back({10, 22 * i, 22 * i + 21});
    expect.push_back({22 * i, 10, 22 * i, 22 * i + 21});
  }
  tens.push_back({10, 198, 401});
  EXPECT_EQ(Level({{10, tens}}, 10, false), expect);
  EXPECT_EQ(Carried(), std::vector<int>{10});
  EXPECT_EQ(tooBigReps, 1);
}

TEST_F(RunAssembly, CarriedPeriodDropsTheFirstChain) {
  TestWindow window(std::string(120, 'A'));
  using V = std::vector<Filed>;
  std::map<int, std::vector<Rep>> lists = {
      {3, {{3, 0, 20}, {3, 40, 60}}},
      {4, {{4, 0, 20}}},
      {5, {{5, 10, 30}, {5, 18, 50}, {5, 45, 70}}},
  };
  struct Case {
    std::vector<int> carried;
    V expect;
  } cases[] = {
      // 5 drops 10..30 and 18..50 (18 <= 30 - 10), keeps 45..70; 3 drops 0..20.
      {{5, 3}, {{0, 4, 0, 20}, {40, 3, 40, 60}, {45, 5, 45, 70}}},
      // A carried period with no list of its own stops the matching.
      {{6, 3}, {{0, 3, 0, 20}, {0, 4, 0, 20}, {10, 5, 10, 50}, {40, 3, 40, 60}, {45, 5, 45, 70}}},
      {{}, {{0, 3, 0, 20}, {0, 4, 0, 20}, {10, 5, 10, 50}, {40, 3, 40, 60}, {45, 5, 45, 70}}},
  };
  for (const Case &c : cases) {
    step = 60;
    newTransRep = &maxTransRep;
    for (int p : c.carried) {
      TransRep *r = static_cast<TransRep *>(std::malloc(sizeof(TransRep)));
      *r = {p, nullptr};
      *newTransRep = r;
      newTransRep = &r->next;
    }
    EXPECT_EQ(Level(lists, 3, true), c.expect);
    EXPECT_EQ(maxTransRep, nullptr);
  }
}

TEST_F(RunAssembly, WindowVariantLeavesTheSecondHalfToTheNextWindow) {
  // Window of 2 * step = 100 letters; period 10, dblPrd + step = 70.
  TestWindow window(PeriodicWith(10, 100, {}));
  step = 50;
  using V = std::vector<Filed>;
  struct Case {
    std::vector<Rep> reps;
    V expect;
    std::vector<int> carried;
    int tooBig;
  } cases[] = {
      {{{10, 50, 80}}, {}, {}, 0},                      // starts at step: next window's
      {{{10, 20, 70}}, {{20, 10, 20, 70}}, {}, 0},      // ends exactly at dblPrd + step
      {{{10, 20, 71}}, {{20, 10, 20, 71}}, {10}, 0},
      {{{10, 20, 101}}, {}, {10}, 1},                   // reaches the window end
      {{{10, 20, 75}, {10, 60, 90}}, {{20, 10, 20, 75}}, {10}, 0},
      {{{10, 20, 45}, {10, 52, 90}}, {{20, 10, 20, 45}}, {}, 0},
      {{{10, 0, 30}, {10, 49, 101}}, {{0, 10, 0, 30}}, {10}, 1},
  };
  for (const Case &c : cases) {
    ReleaseTransReps();
    tooBigReps = 0;
    EXPECT_EQ(Level({{10, c.reps}}, 10, false), c.expect);
    EXPECT_EQ(Carried(), c.carried);
    EXPECT_EQ(tooBigReps, c.tooBig);
  }
}

TEST_F(RunAssembly, CarrierPassesFromLevelToLevelAndWindowToWindow) {
  TestWindow window(std::string(100, 'A'));
  step = 50;
  using V = std::vector<Filed>;
  // All letters equal: trimming keeps the bounds.
  // Level 1 of a non-last window: periods 12 and 8 reach past 2p + step.
  EXPECT_EQ(Level({{8, {{8, 30, 70}}}, {12, {{12, 10, 80}}}}, 2, false), (V{{10, 12, 10, 80}, {30, 8, 30, 70}}));
  EXPECT_EQ(Carried(), (std::vector<int>{12, 8}));
  // Level 2 of the same window takes that list: its first chains of periods
  // 12 and 8 go.
  EXPECT_EQ(Level({{8, {{8, 30, 70}}}, {12, {{12, 0, 40}, {12, 20, 60}}}}, 4, false), (V{{20, 12, 20, 60}}));
  EXPECT_EQ(Carried(), (std::vector<int>{}));
  EXPECT_EQ(Level({{9, {{9, 20, 90}}}}, 4, false), (V{{20, 9, 20, 90}}));
  EXPECT_EQ(Carried(), (std::vector<int>{9}));
  // The next (last) window's level 1 takes the list of the last level.
  EXPECT_EQ(Level({{9, {{9, 0, 30}, {9, 40, 70}}}}, 2, true), (V{{40, 9, 40, 70}}));
  EXPECT_EQ(maxTransRep, nullptr);
}

TEST_F(RunAssembly, LastWindowReleasesTheCarrierForTheNextSequence) {
  TestWindow window(std::string(100, 'A'));
  step = 50;
  Level({{12, {{12, 10, 80}}}}, 2, false);
  ASSERT_EQ(Carried(), (std::vector<int>{12}));
  // The last window of the sequence is too short to be searched.
  ReleaseTransReps();
  using V = std::vector<Filed>;
  EXPECT_EQ(Level({{12, {{12, 0, 30}}}}, 2, true), (V{{0, 12, 0, 30}}));
}

TEST_F(RunAssembly, TrimsLongPeriodsWithoutOverflow) {
  // p = 50000, one mismatch pair at a + p - 1: the product (x - a - 1) * (p + k)
  // at x = a + p does not fit in 32 bits.
  const int p = 50000, a = 5, n = 2 * p + 20;
  std::string text(n, 'A');
  text[a + 2 * p - 2] = 'C';  // the letter at a + 2p - 1
  TestWindow window(text);
  seq_original2 = seq_original - 2;
  repPrd = p;
  EXPECT_EQ(FindRepStart(a), a);
  // The same run read from the right end.
  std::string back(text.rbegin(), text.rend());
  TestWindow reversed(back);
  seq_original2 = seq_original - 2;
  int e = n + 1 - a;
  FindRepEnd(e);
  EXPECT_EQ(e, n + 1 - a);
}

}  // namespace
