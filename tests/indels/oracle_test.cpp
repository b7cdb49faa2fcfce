// The test oracle of the indels stage checked by hand and against a second,
// slower formulation: every phase tried as a plain global alignment against
// the unit written out, with a free end.
#include "indels/oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Copies = std::vector<std::pair<int, int>>;

TEST(IndelsOracle, HandDerivedAlignments) {
  struct Case {
    std::string text, unit;
    int score, matches, mismatches, insertions, deletions, rotation;
    Copies copies;
  } cases[] = {
      // An inserted T: 12 matches, one insertion; it goes with copy 2.
      {"ACGTACGTTACGT", "ACGT", 17, 12, 0, 1, 0, 0, {{0, 4}, {4, 9}, {9, 13}}},
      // A deleted G in copy 2: 11 matches, one deletion, 12 unit letters.
      {"ACGTACTACGT", "ACGT", 15, 11, 0, 0, 1, 0, {{0, 4}, {4, 7}, {7, 11}}},
      // Starting at phase 2 of the unit.
      {"GTACGTACGTAC", "ACGT", 24, 12, 0, 0, 0, 2, {{0, 4}, {4, 8}, {8, 12}}},
      // A mismatch (an insertion and a deletion would cost twice); case does not matter.
      {"acgacCacg", "ACG", 9, 8, 1, 0, 0, 0, {{0, 3}, {3, 6}, {6, 9}}},
      // N matches nothing: inserted, with the copy before it.
      {"ACGNACG", "ACG", 5, 6, 0, 1, 0, 0, {{0, 4}, {4, 7}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text + " against " + c.unit);
    const oracle::Alignment a = oracle::Align(c.text, c.unit);
    EXPECT_EQ(a.score, c.score);
    EXPECT_EQ(oracle::Best(c.text, c.unit), c.score);
    EXPECT_EQ(a.matches, c.matches);
    EXPECT_EQ(a.mismatches, c.mismatches);
    EXPECT_EQ(a.insertions, c.insertions);
    EXPECT_EQ(a.deletions, c.deletions);
    EXPECT_EQ(a.rotation, c.rotation);
    EXPECT_EQ(a.copies, c.copies);
  }
}

TEST(IndelsOracle, HandDerivedCopyScores) {
  struct Case {
    std::string text, unit;
    int length;
    bool first, last;
    int score;
  } cases[] = {
      {"ACT", "ACGT", 4, false, false, -1},  // three matches, G deleted
      {"CGT", "ACGT", 4, false, false, -1},  // A deleted before the first letter
      {"CGT", "ACGT", 4, true, false, -10},  // the first copy starts with A: C/A, C deleted, G/G, T/T
      {"ACG", "ACGT", 2, false, false, -3},  // G inserted at the end
      {"ACG", "ACGT", 2, false, true, -12},  // the last copy ends on two letters: A/A, C inserted, G/C
      {"ACGTT", "ACGT", 4, false, true, 1},  // one T inserted, the other on T
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text + " against " + c.unit.substr(0, c.length));
    EXPECT_EQ(oracle::CopyScore(c.text, c.unit, c.length, c.first, c.last), c.score);
  }
}

// The best score of text at any phase of unit, the unit written out three
// times the text's length and aligned globally with a free end.
int Unrolled(const std::string &text, const std::string &unit) {
  const int n = static_cast<int>(text.size());
  const int p = static_cast<int>(unit.size());
  int best = oracle::kNone;
  for (int r = 0; r < p; ++r) {
    std::string w;
    while (static_cast<int>(w.size()) < 3 * n + p) w += unit.substr(r) + unit.substr(0, r);
    const int m = static_cast<int>(w.size());
    std::vector<std::vector<int>> f(n + 1, std::vector<int>(m + 1));
    for (int c = 0; c <= m; ++c) f[0][c] = oracle::kGap * c;
    for (int i = 1; i <= n; ++i) {
      f[i][0] = oracle::kGap * i;
      for (int c = 1; c <= m; ++c)
        f[i][c] = std::max({f[i - 1][c - 1] + oracle::Pair(text[i - 1], w[c - 1]), f[i - 1][c] + oracle::kGap,
                            f[i][c - 1] + oracle::kGap});
    }
    for (int c = 1; c <= m; ++c) best = std::max(best, f[n][c]);
  }
  return best;
}

TEST(IndelsOracle, AgreesWithTheUnitWrittenOut) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 600; ++trial) {
    const std::string alphabet = trial % 3 == 0 ? "ACGTN" : "AC";
    std::string unit(1 + rng() % 5, 'A'), text(1 + rng() % 16, 'A');
    for (char &c : unit) c = "ACGT"[rng() % 4];
    for (char &c : text) c = alphabet[rng() % alphabet.size()];
    SCOPED_TRACE(text + " against " + unit);
    const int p = static_cast<int>(unit.size());
    const oracle::Alignment a = oracle::Align(text, unit);
    ASSERT_EQ(a.score, Unrolled(text, unit));
    EXPECT_EQ(oracle::Best(text, unit), a.score);
    EXPECT_EQ(oracle::SuffixScores(text, unit)[0], a.score);
    // The traced alignment adds up, and its copies, each aligned on its own
    // against the unit from the first phase, score the whole.
    EXPECT_EQ(a.matches + a.mismatches + a.insertions, static_cast<int>(text.size()));
    EXPECT_EQ(a.matches + a.mismatches + a.deletions, a.unitLetters);
    EXPECT_EQ(a.score, oracle::kMatch * a.matches + oracle::kMismatch * (a.mismatches + a.insertions + a.deletions));
    const std::string rotated = unit.substr(a.rotation) + unit.substr(0, a.rotation);
    const int count = static_cast<int>(a.copies.size());
    ASSERT_EQ(count, (a.unitLetters + p - 1) / p);
    int sum = 0, at = 0;
    for (int k = 0; k < count; ++k) {
      const auto [b, e] = a.copies[k];
      EXPECT_EQ(b, at);
      const bool last = k + 1 == count;
      sum += oracle::CopyScore(text.substr(b, e - b), rotated, last ? a.unitLetters - k * p : p, k == 0, last);
      at = e;
    }
    EXPECT_EQ(at, static_cast<int>(text.size()));
    EXPECT_EQ(sum, a.score);
  }
}

}  // namespace
