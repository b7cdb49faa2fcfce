// The pieces of the catalogs: locus IDs, JSON strings and the choice of
// non-overlapping repetitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/catalogs.h"
#include "output/overlap.h"
#include "common/records.h"

namespace {

RepRecord Rep(int start, int end, int period, float errorRate = 0.0f, std::string unit = "") {
  RepRecord r{};
  r.start = start;
  r.end = end;
  r.length = end - start + 1;
  r.period = period;
  r.exponent = static_cast<float>(r.length) / static_cast<float>(period);
  r.errorRate = errorRate;
  r.unit = unit.empty() ? std::string(static_cast<size_t>(period), 'A') : unit;
  return r;
}

// A repetition with insertions and deletions: its alignment scores `score`.
RepRecord Aligned(int start, int end, int period, int score) {
  RepRecord r = Rep(start, end, period);
  r.alignScore = score;
  return r;
}

struct IdCase {
  const char *name;
  int start, end, period, occurrence;
  std::string unit;
  std::string id;
};

TEST(LocusId, ZeroBasedStartUnitAndTheCutOverOneHundredCharacters) {
  std::string unit95;
  for (int i = 0; i < 95; ++i) unit95.push_back("ACGT"[i % 4]);
  std::string longName(110, 'n');
  const IdCase cases[] = {
      {"chr1", 11, 20, 2, 1, "CA", "chr1_10_20_CA"},
      // The name's second sequence is told apart by a suffix.
      {"chr1", 11, 20, 2, 2, "CA", "chr1_10_20_CA_2"},
      // "c_0_190_" is 8 characters: 8 + 92 = 100 fit exactly.
      {"c", 1, 190, 92, 1, unit95.substr(0, 92), "c_0_190_" + unit95.substr(0, 92)},
      // 8 + 95 > 100: the unit keeps 100 - 8 - 6 letters and "_len95".
      {"c", 1, 190, 95, 1, unit95, "c_0_190_" + unit95.substr(0, 86) + "_len95"},
      {"c", 1, 190, 95, 3, unit95, "c_0_190_" + unit95.substr(0, 84) + "_len95_3"},
      // A name too long by itself: one letter of the unit is kept.
      {longName.c_str(), 1, 190, 95, 1, unit95, longName + "_0_190_A_len95"},
      // Cutting would not shorten a short unit: it stays whole.
      {longName.c_str(), 1, 12, 3, 1, "CAG", longName + "_0_12_CAG"},
  };
  for (const IdCase &c : cases)
    EXPECT_EQ(LocusId(c.name, Rep(c.start, c.end, c.period, 0.0f, c.unit), c.occurrence), c.id)
        << c.id;
}

TEST(JsonText, EscapesQuotesBackslashesControlsAndBrokenUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"chr1", "chr1"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {std::string("x\x01y\x1f", 4), "x\\u0001y\\u001f"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // well-formed UTF-8 stays
      {"a\xff" "b\xc3", "a\\ufffdb\\ufffd"},
  };
  for (const auto &[text, json] : cases) EXPECT_EQ(JsonText(text), json) << json;
}

struct OverlapCase {
  const char *name;
  std::vector<RepRecord> reps;  // sorted by start, end, period
  std::vector<int> kept;        // the starts of those kept
};

TEST(KeepNonOverlapping, GreedyByWorthThenPeriodThenStart) {
  const OverlapCase cases[] = {
      // The middle one overlaps both others and is worth most: it alone stays,
      // where taking them from the left would keep the two outer ones.
      {"Chain", {Rep(1, 10, 1), Rep(10, 23, 2), Rep(23, 32, 1)}, {10}},
      // Worth is length × (1 − error rate): 20 × 0.7 = 14 loses to 15 exact.
      {"ErrorRateCounts", {Rep(1, 20, 2, 0.3f), Rep(18, 32, 3)}, {18}},
      // Equal worth: the smaller period, then the smaller start.
      {"TieToSmallerPeriod", {Rep(1, 12, 2), Rep(12, 23, 1)}, {12}},
      {"TieToSmallerStart", {Rep(5, 16, 3), Rep(10, 21, 3)}, {5}},
      // Repetitions that only touch do not overlap; a nested one goes.
      {"TouchingAndNested", {Rep(1, 10, 1), Rep(3, 8, 2), Rep(11, 20, 2)}, {1, 11}},
      // A later, weaker one is checked against every kept one on both sides.
      {"BetweenTwoKept", {Rep(1, 30, 3), Rep(29, 42, 2), Rep(41, 70, 3)}, {1, 41}},
      // With insertions and deletions the alignment score decides, not the
      // length: 31 letters scoring 53 win over 40 scoring 50.
      {"AlignmentScore", {Aligned(1, 40, 4, 50), Aligned(30, 60, 3, 53)}, {30}},
      {"EqualScoresToSmallerPeriod", {Aligned(1, 40, 4, 60), Aligned(5, 36, 2, 60)}, {5}},
      // Half the score against length × (1 − error rate): an exact run of
      // 20 letters beats a score of 38 (19) and loses to 42 (21).
      {"ExactAgainstScore38", {Rep(1, 20, 2), Aligned(15, 40, 3, 38)}, {1}},
      {"ExactAgainstScore42", {Rep(1, 20, 2), Aligned(15, 40, 3, 42)}, {15}},
  };
  for (const OverlapCase &c : cases) {
    std::vector<RepRecord> reps = c.reps;
    KeepNonOverlapping(reps);
    std::vector<int> starts;
    for (const RepRecord &r : reps) starts.push_back(r.start);
    EXPECT_EQ(starts, c.kept) << c.name;
  }
}

}  // namespace
