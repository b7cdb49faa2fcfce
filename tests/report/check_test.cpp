#include "report/check.h"

#include <gtest/gtest.h>

#include <map>

#include "approximate/global_factors.h"
#include "approximate/runs.h"
#include "driver/params.h"
#include "support/rep_lists.h"

namespace {

std::string Repeat(const std::string &unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// Differing pairs one shift apart, without the single-substitution rule.
int PlainCount(const std::string &s, int a, int b, int q) {
  int count = 0;
  for (int x = a + q; x < b; ++x) count += s[x - 1] != s[x - 1 - q];
  return count;
}

TEST(MismatchCount, SingleSubstitutionCountsOnce) {
  // Period 5, one substitution at position 8 (after the first period).
  std::string text = PeriodicWith(5, 30, {});
  text[7] = text[7] == 'A' ? 'C' : 'A';
  TestWindow window(text);
  EXPECT_EQ(MismatchCount(1, 31, 5), 1);
  EXPECT_EQ(PlainCount(text, 1, 31, 5), 2);
}

TEST(MismatchCount, CountsIsolatedSubstitutionsOfRandomStretches) {
  std::mt19937 rng(5);
  const char kBases[] = "ACGT";
  for (int round = 0; round < 2000; ++round) {
    int q = 1 + static_cast<int>(rng() % 15);
    int len = 2 * q + 1 + static_cast<int>(rng() % 150);
    int a = 1 + static_cast<int>(rng() % 20);
    int n = a + len + static_cast<int>(rng() % 10);
    std::string text = PeriodicWith(q, n, {}, round);
    // Substitutions inside a..a + len - 1, more than 2q apart.
    int subs = 0;
    for (int s = a + static_cast<int>(rng() % (2 * q + 1)); s < a + len; s += 2 * q + 1 + static_cast<int>(rng() % 20)) {
      char &c = text[s - 1];
      c = kBases[(std::string(kBases).find(c) + 1 + rng() % 3) % 4];
      ++subs;
    }
    TestWindow window(text);
    EXPECT_EQ(MismatchCount(a, a + len, q), subs) << text << " a=" << a << " len=" << len << " q=" << q;
    // On any letters: each counted mismatch stands for at most two differing pairs.
    std::string noise;
    for (int i = 0; i < n; ++i) noise += kBases[rng() % 4];
    TestWindow noisy(noise);
    int plain = PlainCount(noise, a, a + len, q), e = MismatchCount(a, a + len, q);
    EXPECT_LE(e, plain);
    EXPECT_GE(2 * e, plain);
  }
}

TEST(CheckRun1, TakesTheBestPeriod) {
  struct Case {
    std::string text;
    int period, expect;
  } cases[] = {
      {"ACACACACACAC", 4, 2},
      {Repeat("ACGTTA", 3), 6, 6},
      // Length 9, period 7: candidates 4..1 only, although period 5 has no error.
      {"ACACGACAC", 7, 7},
      // An error at the end under period 8 and period 4 alike: 4 has the better rate.
      {Repeat("ACGT", 5) + "ACGA", 8, 4},
  };
  for (const Case &c : cases) {
    TestWindow window(c.text);
    initPos = 1;
    RepNode run{0, c.period, 1, lenWrd + 1, nullptr};
    EXPECT_EQ(CheckRun1(&run), c.expect) << c.text;
    EXPECT_EQ(endPstn, lenWrd + 1);
    EXPECT_EQ(repLength, lenWrd);
  }
}

TEST(CheckRun1, ComparesRatesOfLongRunsWithoutOverflow) {
  // Period 3 with a few errors against period 2 on 50001 letters:
  // (L - 3) * E(2) does not fit in 32 bits.
  std::string text = Repeat("ACG", 16667);
  for (int y : {1000, 25000, 40000}) text[y] = text[y] == 'T' ? 'A' : 'T';
  TestWindow window(text);
  initPos = 1;
  RepNode run{0, 3, 1, lenWrd + 1, nullptr};
  EXPECT_EQ(CheckRun1(&run), 3);
}

class PeriodCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    junkfile = std::tmpfile();
    showjunk = 1;
  }
  void TearDown() override {
    std::fclose(junkfile);
    junkfile = nullptr;
    showjunk = 0;
  }
};

TEST_F(PeriodCheck, RelabelsDropsAndMerges) {
  using Lists = std::map<int, std::vector<Rep>>;
  struct Case {
    std::string text;
    int minP, maxP;
    std::vector<std::pair<int, Rep>> runs;  // initLists entry, (period, untrimmed start, end)
    Lists expect;
    std::string junk;
  } cases[] = {
      // 1..20 and 15..30 overlap by two periods; 16..30 does not.
      {Repeat("ACG", 12), 1, 18, {{0, {3, 0, 21}}, {14, {3, 14, 31}}}, {{3, {{3, 1, 31}}}}, ""},
      {Repeat("ACG", 12), 1, 18, {{0, {3, 0, 21}}, {15, {3, 15, 31}}}, {{3, {{3, 16, 31}, {3, 1, 21}}}}, ""},
      // Inside the previous run: dropped without trace.
      {Repeat("ACG", 12), 1, 18, {{0, {3, 0, 31}}, {4, {3, 4, 21}}}, {{3, {{3, 1, 31}}}}, ""},
      // Same start, later end: extended.
      {Repeat("ACG", 12), 1, 18, {{0, {3, 0, 21}}, {0, {3, 0, 31}}}, {{3, {{3, 1, 31}}}}, ""},
      // Found with period 4, re-labelled 2; below minperiod 3.
      {"ACACACACACAC", 1, 6, {{0, {4, 0, 13}}}, {{2, {{2, 1, 13}}}}, ""},
      {"ACACACACACAC", 3, 6, {{0, {4, 0, 13}}}, {}, "ACACACACACAC\nis of period 2\n\n"},
      // Period 12 above maxperiod 10.
      {"GG" + Repeat("ACGTTAGCCATG", 3), 1, 10, {{2, {12, 2, 39}}, {2, {12, 2, 27}}}, {},
       Repeat("ACGTTAGCCATG", 3) + "\nis of period 12\n\n" + Repeat("ACGTTAGCCATG", 2) + "\nis of period 12\n\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::fclose(junkfile);
    junkfile = std::tmpfile();
    TestWindow window(c.text);
    minperiod = c.minP;
    maxperiod = c.maxP;
    actPerBnd = 13;
    maxInitPstn = lenWrd - 1;
    initLists = NewListArray(maxInitPstn);
    for (auto it = c.runs.rbegin(); it != c.runs.rend(); ++it) {
      RepNode *node = MakeList({it->second});
      node->next = initLists[it->first];
      initLists[it->first] = node;
    }
    CheckQuarnPeriod();
    EXPECT_EQ(initLists, nullptr);
    EXPECT_EQ(actPerBnd, std::min(13, c.maxP + 1));
    Lists got;
    for (int p = 0; p < actPerBnd; ++p)
      if (perLists[p] != nullptr) got[p] = ListOf(perLists[p]);
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(FileText(junkfile), c.junk);
    FreeListArray(perLists, actPerBnd);
  }
  minperiod = 1;
}

}  // namespace
