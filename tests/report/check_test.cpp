#include "report/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/runs.h"
#include "common/params.h"
#include "support/rep_lists.h"
#include "report/state.h"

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


// The period check as a letter-by-letter reference: every pair counted in
// turn (a differing pair that repeats a counted one a shift back, with the
// letter two shifts back, is not counted), every shorter period tried.
int ReferenceCount(const std::string &s, int a, int b, int q) {
  std::vector<char> taken(static_cast<size_t>(b) + 1, 0);
  int count = 0;
  for (int x = a + q; x < b; ++x) {
    bool differs = s[x - 1] != s[x - 1 - q];
    bool echoes = x >= a + 2 * q && s[x - 1] == s[x - 1 - 2 * q] && taken[x - q];
    taken[x] = differs && !echoes;
    count += taken[x];
  }
  return count;
}

int ReferencePeriod(const std::string &s, int a, int b, int period) {
  const long long len = b - a;
  int best = period, count = ReferenceCount(s, a, b, period);
  for (int q = std::min(period - 1, (b - a) / 2); q >= 1; --q) {
    int k = ReferenceCount(s, a, b, q);
    if ((len - best) * k / (len - q) <= count) best = q, count = k;
  }
  return best;
}

// Windows where many periods describe the same letters nearly as well.
std::string RepetitiveWindow(int kind, std::mt19937 &rng) {
  const char kBases[] = "ACGT";
  const int n = 60 + static_cast<int>(rng() % 240);
  std::string unit;
  for (int i = 1 + static_cast<int>(rng() % (kind == 0 ? 1 : kind == 1 ? 2 : 30)); i > 0; --i) unit += kBases[rng() % 4];
  std::string s;
  while (static_cast<int>(s.size()) < n) s += unit;
  s.resize(static_cast<size_t>(n));
  for (int i = static_cast<int>(rng() % 5); i > 0; --i) {
    char &c = s[rng() % s.size()];
    c = kBases[(std::string(kBases).find(c) + 1 + rng() % 3) % 4];
  }
  if (kind == 3)
    for (char &c : s) c = kBases[rng() % 4];
  return s;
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


TEST(CheckRun1, AgreesWithTheReferenceOnRepetitiveWindows) {
  std::mt19937 rng(17);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = RepetitiveWindow(round % 4, rng);
    TestWindow window(text);
    const int n = lenWrd;
    int a = 1 + static_cast<int>(rng() % (n / 3));
    int b = n + 1 - static_cast<int>(rng() % (n / 3));
    int period = 1 + static_cast<int>(rng() % ((b - a) / 2));
    ASSERT_EQ(MismatchCount(a, b, period), ReferenceCount(text, a, b, period)) << text;
    initPos = a;
    RepNode run{0, period, a, b, nullptr};
    ASSERT_EQ(CheckRun1(&run), ReferencePeriod(text, a, b, period)) << text << " a=" << a << " b=" << b << " p=" << period;
  }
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


// Runs over the same letters with many periods, checked as one level: the
// periods judged along the way are shared between them. Every run is
// rejected below minperiod, so the filter file lists each judged period.
TEST_F(PeriodCheck, RunsOverTheSameLettersAgreeWithTheReference) {
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::fclose(junkfile);
    junkfile = std::tmpfile();
    const std::string text = RepetitiveWindow(round % 4, rng);
    TestWindow window(text);
    minperiod = lenWrd + 1;
    maxperiod = lenWrd;
    actPerBnd = lenWrd;
    maxInitPstn = 3;
    initLists = NewListArray(maxInitPstn);
    // Starts 1..3, two ends each, every period up to half the run; in each
    // start list the lower periods come first, as the run assembly files them.
    std::string expect;
    for (int start = 1; start <= 3; ++start) {
      std::vector<Rep> runs;
      for (int end : {lenWrd + 1, lenWrd - static_cast<int>(rng() % 9)})
        for (int p = 1; p <= (end - start) / 2; ++p) runs.emplace_back(p, start - 1, end);
      std::stable_sort(runs.begin(), runs.end());
      initLists[start - 1] = MakeList(runs);
      for (const Rep &r : runs) {
        int b = std::get<2>(r);
        expect += text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(b - start)) + "\nis of period " +
                  std::to_string(ReferencePeriod(text, start, b, std::get<0>(r))) + "\n\n";
      }
    }
    CheckQuarnPeriod();
    EXPECT_EQ(FileText(junkfile), expect);
    FreeListArray(perLists, actPerBnd);
  }
  minperiod = 1;
}

}  // namespace

// Short runs, whose pairs fit in one word, at every shift and near both
// window ends.
TEST(CheckRun1, ShortRunsAgreeWithTheReference) {
  std::mt19937 rng(23);
  for (int round = 0; round < 600; ++round) {
    const std::string text = RepetitiveWindow(round % 4, rng);
    TestWindow window(text);
    const int n = lenWrd;
    const int len = 2 + static_cast<int>(rng() % 44);
    const int a = round % 3 == 0 ? n + 1 - len : round % 3 == 1 ? 1 : 1 + static_cast<int>(rng() % (n + 1 - len));
    const int b = a + len;
    for (int q = 1; q < len; ++q)
      ASSERT_EQ(MismatchCount(a, b, q), ReferenceCount(text, a, b, q)) << text << " a=" << a << " b=" << b << " q=" << q;
    const int period = 1 + static_cast<int>(rng() % (len / 2));
    initPos = a;
    RepNode run{0, period, a, b, nullptr};
    ASSERT_EQ(CheckRun1(&run), ReferencePeriod(text, a, b, period)) << text << " a=" << a << " b=" << b << " p=" << period;
  }
}
