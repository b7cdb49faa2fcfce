/*
 * Checks the filter that keeps or rejects runs by length and mismatch rate, and the merging of run
 * lists that follows it. The code under test works through globals (the window, the thresholds,
 * the lists by period and their bounds), so each test sets those it needs before the call. In the
 * filter tests the thresholds come first, then a window, then the run, and rejected runs are read
 * back from a temporary junk file. The merge tests build lists by hand or at random and compare
 * plain (period, start, end) tuples, where the end is one past the last letter.
 */
#include "report/score.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/params.h"
#include "common/window.h"
#include "report/check.h"
#include "support/rep_lists.h"
#include "report/state.h"

namespace {

std::string Repeat(const std::string &unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// Period 2 letters with isolated substitutions at the given positions.
std::string WithSubstitutions(int n, const std::vector<int> &positions) {
  // One unit more than n / 2 always gives at least n letters, so an odd n is cut correctly too.
  std::string s = Repeat("AC", n / 2 + 1).substr(0, n);
  // Positions count from 1. G occurs nowhere in the AC repeat, so every substitution really
  // changes a letter.
  for (int y : positions) s[y - 1] = 'G';
  return s;
}

// Two copies of a 20-letter unit, the second with `subs` substitutions.
std::string Copies(int subs) {
  std::string unit = "ACGTTGCAACGTAGCTTGCA", second = unit;
  // Changes every other letter, so the 20-letter unit has room for at most 10 substitutions. With
  // only two copies each letter is compared once, and the mismatch count equals subs.
  for (int i = 0; i < subs; ++i) second[2 * i] = second[2 * i] == 'A' ? 'C' : 'A';
  return unit + second;
}

class Scoring : public ::testing::Test {
 protected:
  void SetUp() override {
    junkfile = std::tmpfile();
    showjunk = 1;
    allowsmall = 0;
    minperiod = 1;
    maxNumErr = 1;
  }
  void TearDown() override {
    std::fclose(junkfile);
    junkfile = nullptr;
    showjunk = 0;
    allowsmall = 0;
  }
  // Sets the thresholds of level maxNumErr through an empty filter pass.
  void Thresholds() {
    // With no periods to walk, the call below filters nothing and leaves only the thresholds
    // behind. It must be repeated after a change of allowsmall or maxNumErr.
    actPerBnd = 0;
    CheckRepeatScore();
  }
  int Filter(int period, int init, int end) {
    RepNode run{0, period, init, end, nullptr};
    // The filter is called directly here, so the global period has to be set to match the run.
    repPeriod = period;
    return FiltReps(&run);
  }
};

TEST_F(Scoring, ThresholdsOfLevelOne) {
  Thresholds();
  EXPECT_EQ(midCheckLen, 22.0f);
  EXPECT_EQ(checkScore, static_cast<float>(0.25));
  EXPECT_EQ(chkLenCoef, 0.25f / 12.0f);
  // The bound falls between two whole lengths: 29 is still on the rising part, 30 already has the
  // full 0.4.
  EXPECT_GT(maxCheckLen, 29.0f);
  EXPECT_LT(maxCheckLen, 30.0f);
  EXPECT_EQ(ScoreThreshold(10), 0.0f);
  EXPECT_EQ(ScoreThreshold(22), 0.25f);
  EXPECT_LT(ScoreThreshold(29), 0.4f);
  EXPECT_EQ(ScoreThreshold(30), 0.4f);
  EXPECT_EQ(ScoreThreshold(40), 0.4f);
  // The threshold rises from 0 at length 10 to 0.25 at length 22, in 12 steps of 0.25 / 12; length
  // 12 is two steps up.
  EXPECT_EQ(ScoreThreshold(12), 2.0f * (0.25f / 12.0f));
  allowsmall = 1;
  Thresholds();
  // With allowsmall the part below 22 is flatter: length 12 lies 10 steps of 0.12 / 22 under 0.25,
  // about 0.195 instead of 0.042.
  EXPECT_EQ(ScoreThreshold(12), 0.25f - 10.0f * (0.12f / 22.0f));
  EXPECT_EQ(ScoreThreshold(22), 0.25f);  // the rising part from midCheckLen on
  // A level whose checkScore exceeds 0.4: the short-run threshold is lowered.
  maxNumErr = 20;
  Thresholds();
  EXPECT_EQ(ScoreThreshold(97), 0.4f);
}

// A rate equal to the threshold is kept: 5 / 20 passes at length 22 and 6 / 20 fails, 8 / 20
// passes at length 40 and 9 / 20 fails.
TEST_F(Scoring, KeepsRunsUpToTheThreshold) {
  Thresholds();
  struct Case {
    std::string text;
    int period, expect;
  } cases[] = {
      {WithSubstitutions(22, {3, 8, 13, 18, 22}), 2, 1},  // 5 / 20 = 0.25 at length 22
      {WithSubstitutions(22, {3, 7, 11, 15, 19, 22}), 2, 0},
      {Copies(8), 20, 1},  // 8 / 20 at length 40
      {Copies(9), 20, 0},
      {Repeat("ACG", 4).substr(0, 11), 3, 0},  // L - P = 8: too short whatever the score
      {Repeat("ACG", 4), 3, 1},                // error-free at L - P = 9
  };
  for (const Case &c : cases) {
    TestWindow window(c.text);
    EXPECT_EQ(Filter(c.period, 1, lenWrd + 1), c.expect) << c.text;
  }
}

TEST_F(Scoring, AllowSmallScoresShortRuns) {
  allowsmall = 1;
  Thresholds();
  TestWindow window("ACAC");
  // Length less period is only 2 here, far below the 9 needed without allowsmall.
  EXPECT_EQ(Filter(2, 1, 5), 1);
  EXPECT_EQ(FileText(junkfile), "");
}

TEST_F(Scoring, FilterFileLines) {
  Thresholds();
  TestWindow window("ACGACGACGAC" + WithSubstitutions(22, {3, 7, 11, 15, 19, 22}));
  // The window holds two runs side by side: letters 1 to 11 fail on length, letters 12 to 33 on
  // their rate.
  EXPECT_EQ(Filter(3, 1, 12), 0);
  EXPECT_EQ(Filter(2, 12, 34), 0);
  // Threshold less rate, so a rejected run gets a negative value: 0.25 - 0.30 = -0.05.
  float relative = 0.25f - 6.0f / 20.0f;
  char line[80];
  std::snprintf(line, sizeof line, "is of period 2 and relative score %f\n\n", relative);
  EXPECT_EQ(FileText(junkfile), "ACGACGACGAC\nis of period 3 and length 11\n\n" +
                                    WithSubstitutions(22, {3, 7, 11, 15, 19, 22}) + "\n" + line);
  EXPECT_EQ(std::string(line), "is of period 2 and relative score -0.050000\n\n");
}

TEST_F(Scoring, CheckRepeatScoreFiltersAndReversesEachList) {
  // Period 3 runs at 10, 25 and 40 (latest first) kept; period 4 runs too
  // short, rejected from the latest start to the earliest.
  TestWindow window(std::string(80, 'A'));
  actPerBnd = 6;
  perLists = NewListArray(actPerBnd);
  // The run from 10 to 22 sits exactly on the length limit, 12 - 3 = 9.
  perLists[3] = MakeList({{3, 40, 60}, {3, 25, 38}, {3, 10, 22}});
  perLists[4] = MakeList({{4, 50, 60}, {4, 30, 40}});
  perLists[5] = MakeList({{5, 5, 16}});
  CheckRepeatScore();
  EXPECT_EQ(ListOf(perLists[3]), (std::vector<Rep>{{3, 10, 22}, {3, 25, 38}, {3, 40, 60}}));
  EXPECT_EQ(perLists[4], nullptr);
  EXPECT_EQ(perLists[5], nullptr);
  // Period 5 is reported before period 4, so the order of this text also fixes that periods are
  // handled from high to low.
  EXPECT_EQ(FileText(junkfile), "AAAAAAAAAAA\nis of period 5 and length 11\n\n"
                                "AAAAAAAAAA\nis of period 4 and length 10\n\n"
                                "AAAAAAAAAA\nis of period 4 and length 10\n\n");
  FreeListArray(perLists, actPerBnd);
}

TEST(MergeRunLists, HandMadeLists) {
  using V = std::vector<Rep>;
  struct Case {
    V a, b, expect;
  } cases[] = {
      {{{3, 1, 31}}, {{3, 25, 51}}, {{3, 1, 51}}},  // 25 <= 31 - 6
      {{{3, 1, 31}}, {{3, 26, 51}}, {{3, 1, 31}, {3, 26, 51}}},
      {{{3, 1, 31}}, {{3, 5, 20}}, {{3, 1, 31}}},
      {{{3, 25, 51}}, {{3, 1, 31}}, {{3, 1, 51}}},
      {{}, {{3, 1, 31}}, {{3, 1, 31}}},
      {{{3, 4, 20}}, {{3, 4, 30}}, {{3, 4, 30}}},  // same start
      // Interleaved: the walk moves between the two lists.
      {{{3, 1, 20}, {3, 40, 60}, {3, 90, 99}}, {{3, 10, 30}, {3, 50, 70}, {3, 80, 85}},
       {{3, 1, 30}, {3, 40, 70}, {3, 80, 85}, {3, 90, 99}}},
      // After merging at the end of one list, the rest of the other follows
      // unchanged, even where it would join.
      {{{3, 1, 20}}, {{3, 2, 10}, {3, 12, 30}, {3, 20, 40}}, {{3, 1, 30}, {3, 20, 40}}},
  };
  for (const Case &c : cases) {
    // Runs join when they overlap by at least two periods. In the interleaved case 10 <= 20 - 6
    // gives 1 to 30 and 50 <= 60 - 6 gives 40 to 70, while 80 to 85 and 90 to 99 stay apart.
    RepNode *merged = MergeRunLists(MakeList(c.a), MakeList(c.b), 3);
    EXPECT_EQ(ListOf(merged), c.expect);
    // Only the result is released, since the merge takes over the nodes of both input lists.
    FreeRepList(merged);
  }
}

// Covered positions of a list of runs.
std::set<int> Covered(const std::vector<Rep> &runs) {
  // A set counts overlapping letters once, so coverage can be compared however the runs are split.
  std::set<int> out;
  for (const Rep &r : runs)
    for (int x = std::get<1>(r); x < std::get<2>(r); ++x) out.insert(x);
  return out;
}

TEST(MergeRunLists, KeepsOrderAndCoverageOnRandomLists) {
  std::mt19937 rng(3);
  auto random_list = [&](int p) {
    std::vector<Rep> runs;
    int s = 1 + static_cast<int>(rng() % 10);
    int count = static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      // Each run spans at least two periods. Starts strictly rise but ends need not, so a run may
      // lie inside an earlier one; a list may also be empty.
      int e = s + 2 * p + static_cast<int>(rng() % 30);
      runs.emplace_back(p, s, e);
      s += 1 + static_cast<int>(rng() % 25);
    }
    return runs;
  };
  for (int round = 0; round < 2000; ++round) {
    int p = 1 + static_cast<int>(rng() % 5);
    std::vector<Rep> a = random_list(p), b = random_list(p);
    RepNode *merged = MergeRunLists(MakeList(a), MakeList(b), p);
    std::vector<Rep> got = ListOf(merged);
    FreeRepList(merged);
    std::vector<Rep> both = a;
    both.insert(both.end(), b.begin(), b.end());
    // Merging may join runs but must neither lose a covered position nor add one.
    EXPECT_EQ(Covered(got), Covered(both));
    for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(std::get<1>(got[i - 1]), std::get<1>(got[i]));
  }
}

TEST(AddNewReps, MergesIntoTheLargerArray) {
  minperiod = 2;
  for (int wider : {0, 1}) {
    // allReps of 6 periods; perLists of 8 (then it becomes allReps) or 4.
    oldPerBnd = 6;
    actPerBnd = wider ? 8 : 4;
    allReps = NewListArray(oldPerBnd);
    perLists = NewListArray(actPerBnd);
    allReps[3] = MakeList({{3, 1, 31}});
    allReps[5] = MakeList({{5, 2, 20}});
    perLists[3] = MakeList({{3, 25, 51}});
    if (wider) perLists[7] = MakeList({{7, 1, 40}});
    // Period 3 is in both arrays and joins, as 25 <= 31 - 6. Period 5 lies beyond the narrower
    // perLists and period 7 beyond the narrower allReps, and both must survive.
    AddNewReps();
    EXPECT_EQ(perLists, nullptr);
    EXPECT_EQ(oldPerBnd, wider ? 8 : 6);
    EXPECT_EQ(ListOf(allReps[3]), (std::vector<Rep>{{3, 1, 51}}));
    EXPECT_EQ(ListOf(allReps[5]), (std::vector<Rep>{{5, 2, 20}}));
    if (wider) {
      EXPECT_EQ(ListOf(allReps[7]), (std::vector<Rep>{{7, 1, 40}}));
    }
    // perLists is already null, so allReps is the one array left to release, with the bound the
    // call has updated.
    FreeListArray(allReps, oldPerBnd);
  }
  minperiod = 1;
}

}  // namespace
