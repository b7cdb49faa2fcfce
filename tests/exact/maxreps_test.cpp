// The exact search of one window: the worked example, the comparison with a
// brute-force enumeration of maximal repetitions, the hand-off by period and
// long low-complexity windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/repnode.h"
#include "exact/extension.h"
#include "exact/listing.h"
#include "exact/sorting.h"
#include "exact_support.h"
#include "factorization/factorize.h"
#include "exact/state.h"
#include "support/ranges_on_helpers.h"

namespace {

using namespace exact_test;

std::vector<int> Entries(int *a, int from, int count) {
  std::vector<int> v(a + from, a + count);
  std::free(a);
  return v;
}

struct Found {
  int period, init, end;
  bool operator==(const Found &o) const { return period == o.period && init == o.init && end == o.end; }
};

void PrintTo(const Found &f, std::ostream *os) { *os << "(" << f.init << "," << f.end << " p" << f.period << ")"; }

std::vector<Found> ListAt(RepNode *head) {
  std::vector<Found> v;
  for (; head != nullptr; head = head->next) v.push_back({head->period, head->initPstn, head->endPstn});
  return v;
}

TEST(WorkedExample, CaccaccaWithAllowsmall) {
  Bounds b;
  b.allowsmall = 1;
  SetBounds(b);
  step = -1;
  LastWindow = 1;
  start_pstn = 0;  // the first window of the sequence
  Frame f("caccacca");
  const int n = 8;
  seq_original = f.window();
  seq_original1 = f.window() - 1;
  lenWrd = n;
  maxPer = n / 2;
  const char *x = seq_original;

  // Extension arrays of the pair (2, 3, 8), b = 3.
  EXPECT_EQ(Entries(computeLIx(x + 3, 5, +1, 5), 1, 5), (std::vector<int>{0, 1, 2, 0}));  // LPu
  EXPECT_EQ(Entries(computeLOx(x + 2, 3, -1, 5), 1, 5), (std::vector<int>{1, 0, 3, 1}));  // LSu
  EXPECT_EQ(Entries(computeLIx(x + 2, 3, -1, 4), 1, 4), (std::vector<int>{0, 1, 0}));     // LSt
  EXPECT_EQ(Entries(computeLOx(x + 3, 5, +1, 4), 1, 4), (std::vector<int>{1, 0, 5}));     // LPt

  unsigned char codes[] = {0, 2, 1, 2, 2, 1, 2, 2, 1, 0};
  seq_factor_copy = codes;
  FACTYPE = 1;
  guessDepth(n);
  FactorRecord *r = FactorizeforGDR();
  seq_factor_copy = nullptr;
  ASSERT_EQ(r->numFact, 4);
  EXPECT_EQ(std::vector<int>(r->bounds, r->bounds + 5), (std::vector<int>{0, 1, 2, 3, 8}));
  EXPECT_EQ(r->copies[3], 0);

  presortLists = NewListArray(n + 2);
  for (int i = 1; i <= 3; ++i) mainrepets(r->bounds[i - 1], r->bounds[i], r->bounds[i + 1]);
  finalrepets(r->bounds[3], r->bounds[4]);
  for (int e = 0; e <= n + 1; ++e) {
    if (e == 4)
      EXPECT_EQ(ListAt(presortLists[e]), (std::vector<Found>{{1, 2, 4}}));
    else if (e == 8)
      EXPECT_EQ(ListAt(presortLists[e]), (std::vector<Found>{{3, 0, 8}}));
    else
      EXPECT_EQ(presortLists[e], nullptr) << e;
  }

  EmergSortFirstTypeRepeats();
  FindSecondTypeExactRepeats();
  std::free(r);
  EXPECT_EQ(maxIntPtr, n - 2);
  EXPECT_EQ(ListAt(sortedLists[0]), (std::vector<Found>{{3, 0, 8}}));
  EXPECT_EQ(ListAt(sortedLists[2]), (std::vector<Found>{{1, 2, 4}}));
  EXPECT_EQ(ListAt(sortedLists[5]), (std::vector<Found>{{1, 5, 7}}));

  std::vector<Rep> listed;
  {
    Capture cap;
    nrRep = 0;
    start_pstn = 0;  // positions are listed from the window's start
    Showquarn();
    listed = cap.Reps();
  }
  EXPECT_EQ(sortedLists, nullptr);
  std::vector<Rep> want = {{1, 8, 3, {}}, {3, 4, 1, {}}, {6, 7, 1, {}}};
  EXPECT_EQ(listed, want);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].units, (std::vector<std::string>{"cac", "cac", "ca"}));
  EXPECT_EQ(nrRep, 3);
  EXPECT_EQ(ListWhole("caccacca", b), want);
}

// The listing of one window processed whole is the set of maximal
// repetitions within the bounds, each once, by first and then last position,
// with the window's letters as copies.
TEST(WholeWindow, ListsExactlyTheMaximalRepetitionsWithinTheBounds) {
  WordMaker make(2024);
  for (int round = 0; round < 4000; ++round) {
    int n = make.Uniform(2, round < 3000 ? 60 : 300);
    std::string word = make.Any(n);
    if (make.Uniform(0, 5) == 0) word = make.MixCase(word);
    Bounds b = make.RandomBounds(n);
    if (n < 2 * b.minperiod) continue;
    int maxPerBound = std::min(n / 2, b.maxperiod);
    std::vector<Rep> want;
    for (const Rep &r : BruteRuns(word))
      if (WithinBounds(r, b, maxPerBound)) want.push_back(r);
    std::vector<Rep> got = ListWhole(word, b);
    ASSERT_EQ(got, want) << word << " minp=" << b.minperiod << " maxp=" << b.maxperiod
                         << " minsize=" << b.minsize << " maxsize=" << b.maxsize
                         << " minexp=" << b.minexponent << " small=" << b.allowsmall;
    std::string lower(word);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool upper = static_cast<signed char>(word[0]) < 'a';
    for (const Rep &r : got) {
      std::string letters;
      for (const std::string &u : r.units) letters += u;
      std::string expect = lower.substr(r.start - 1, r.end - r.start + 1);
      if (upper)
        for (char &c : expect) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_EQ(letters, expect) << word;
      for (size_t u = 0; u + 1 < r.units.size(); ++u) ASSERT_EQ(r.units[u].size(), size_t(r.period));
    }
  }
}

// Longer windows, where most boundaries lie far enough inside the window for
// the extensions to be read a word at a time: units of 5 to 24 letters with
// a substitution now and then put extensions on either side of 8 letters and
// periods on either side of 16.
std::string UnitsAroundTheWordLength(WordMaker &make, int n) {
  std::string word;
  while (static_cast<int>(word.size()) < n) {
    if (make.Uniform(0, 2) == 0) {
      word += make.Random(make.Uniform(1, 40), 4);
      continue;
    }
    std::string unit = make.Random(make.Uniform(5, 24), make.Uniform(2, 4));
    for (int c = make.Uniform(1, 6); c > 0; --c) word += unit;
    if (make.Uniform(0, 1)) word.back() = "acgt"[make.Uniform(0, 3)];
  }
  word.resize(n);
  return word;
}

TEST(WholeWindow, LongWindowsWithUnitsAroundTheWordLength) {
  WordMaker make(77);
  for (int round = 0; round < 60; ++round) {
    int n = make.Uniform(500, 2500);
    std::string word = UnitsAroundTheWordLength(make, n);
    Bounds b;
    b.maxperiod = n / 2;
    b.allowsmall = make.Uniform(0, 1);
    std::vector<Rep> want;
    for (const Rep &r : BruteRuns(word))
      if (WithinBounds(r, b, n / 2)) want.push_back(r);
    ASSERT_EQ(ListWhole(word, b), want) << word;
  }
}

// The factor boundaries cut into ranges of a few letters, searched on
// helpers and replayed in order: the same listing, runs found at the
// boundaries of two ranges listed once.
TEST(WholeWindow, OnHelpersInRangesOfAFewLetters) {
  WordMaker make(31);
  for (int round = 0; round < 400; ++round) {
    const int n = round % 4 == 0 ? make.Uniform(300, 1200) : make.Uniform(2, 200);
    const std::string word = round % 4 == 0 ? UnitsAroundTheWordLength(make, n) : make.Any(n);
    Bounds b = make.RandomBounds(n);
    if (n < 2 * b.minperiod) continue;
    std::vector<Rep> want;
    for (const Rep &r : BruteRuns(word))
      if (WithinBounds(r, b, std::min(n / 2, b.maxperiod))) want.push_back(r);
    RangesOnHelpers helpers(make.Uniform(1, 6));
    ASSERT_EQ(ListWhole(word, b), want) << word;
  }
}

// With a resolution of 1 or more the same runs, without the size and exponent
// bounds, go into lists by period in the coordinates of the approximate
// search: by increasing first position, equal ones by decreasing end.
TEST(HandOff, SavequarnKeepsTheRunsByPeriod) {
  WordMaker make(99);
  for (int round = 0; round < 1500; ++round) {
    int n = make.Uniform(3, 120);
    std::string word = make.Any(n);
    if (word.find_first_not_of(word[0]) == std::string::npos) continue;  // one or two factors
    Bounds b = make.RandomBounds(n);
    if (n < 2 * b.minperiod) continue;
    SetBounds(b);
    lim = 1;
    step = -1;
    LastWindow = 1;
    prevLetterCheck = nextLetterCheck = 0;
    tooBigReps = 0;
    Frame f(word);
    maxreps(f.window(), n);
    std::free(seq_factor_copy);
    seq_factor_copy = nullptr;
    lim = 0;

    Bounds wide = b;
    wide.minsize = 1;
    wide.maxsize = n;
    wide.minexponent = 0;
    int maxPerBound = std::min(n / 2, b.maxperiod);
    std::vector<std::vector<Found>> want(oldPerBnd), got(oldPerBnd);
    std::vector<Rep> runs = BruteRuns(word);
    for (auto r = runs.rbegin(); r != runs.rend(); ++r)
      if (WithinBounds(*r, wide, maxPerBound)) {
        ASSERT_LT(r->period, oldPerBnd);
        want[r->period].insert(want[r->period].begin(), Found{r->period, r->start, r->end + 1});
      }
    for (int p = 0; p < oldPerBnd; ++p) {
      for (RepNode *node = allReps[p]; node != nullptr; node = node->next)
        got[p].push_back({node->period, node->initPstn, node->endPstn});
      FreeRepList(allReps[p]);
    }
    std::free(allReps);
    allReps = nullptr;
    for (int p = 0; p < oldPerBnd; ++p) {
      // same start: decreasing end
      std::stable_sort(want[p].begin(), want[p].end(), [](const Found &x, const Found &y) {
        return x.init != y.init ? x.init < y.init : x.end > y.end;
      });
      ASSERT_EQ(got[p], want[p]) << word << " period " << p;
    }
    EXPECT_EQ(tooBigReps, 0);
  }
}

// Long low-complexity windows list their one repetition.
TEST(WholeWindow, MillionLetterLowComplexityWindows) {
  const int n = 1000000;
  std::string ones(n, 'a'), twos;
  for (int i = 0; i < n / 2; ++i) twos += "ac";
  Bounds b;
  b.maxperiod = n / 2;
  std::vector<Rep> got = ListWhole(ones, b);
  EXPECT_EQ(got, (std::vector<Rep>{{1, n, 1, {}}}));
  b.minperiod = 2;
  got = ListWhole(twos, b);
  EXPECT_EQ(got, (std::vector<Rep>{{1, n, 2, {}}}));
}

}  // namespace

namespace {

TEST(WorkedExample, DiagnosticLinesAtTheHighestLevel) {
  Bounds b;
  b.allowsmall = 1;
  SetBounds(b);
  verbose = 3;
  step = -1;
  LastWindow = 1;
  prevLetterCheck = nextLetterCheck = 0;
  Capture cap;  // the listing itself goes to the report
  Frame f("caccacca");
  testing::internal::CaptureStdout();
  maxreps(f.window(), 8);
  std::string out = testing::internal::GetCapturedStdout();
  verbose = 0;
  const char *want =
      "input : caccacca\n"
      "length : 8\n"
      "Maximal possible period of repeats is 4\n\n"
      "Length of input window : 8\n"
      "recoded seq: 21221221\n"
      "s-factorization : 4 factors\n"
      " s-fact: [1, 2]\n"
      " s-factor : [prvFacLen=1, maxLftLen=1, maxLftRoot=2, curFacLen=1]\n"
      "  Period=1 *2* :  LPt[1]=0, LSt[1]=0 \n"
      " s-fact: [2, 3]\n"
      " s-factor : [prvFacLen=1, maxLftLen=2, maxLftRoot=2, curFacLen=1]\n"
      "  Period=1 *2* :  LPt[1]=0, LSt[1]=0 \n"
      " s-fact: [3, 8]\n"
      " s-factor : [prvFacLen=1, maxLftLen=3, maxLftRoot=4, curFacLen=5]\n"
      "  Period=1 *2* :  LPt[1]=1, LSt[1]=0 \n"
      ": *OK* \n"
      "  Period=2 *2* :  LPt[2]=0, LSt[2]=1 \n"
      "  Period=2 *1* :  LSu[2]=0, LPu[2]=1 \n"
      "  Period=3 *2* :  LPt[3]=5, LSt[3]=0 \n"
      ": *OK* \n"
      "  Period=4 *1* :  LSu[4]=1, LPu[4]=0 \n"
      " final repetitions : [prvFacLen=5, maxLftRoot=3, curFacLen=5]\n"
      "  Period=1 *2* :  LSt[1]=0 \n"
      "  Period=2 *2* :  LSt[2]=0 \n"
      "repetitions of type 1 : OK.\n"
      "sorting m-repets of type 1 : OK.\n"
      "now repetitions of type 2 \n"
      "finding repetitions of type 2 : OK.\n";
  EXPECT_EQ(out, want);
  EXPECT_EQ(cap.Reps().size(), 3u);
}

}  // namespace
