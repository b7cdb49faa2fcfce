// The records the -o formats are written from: the unit, the letter counts
// and the order of a sequence's repetitions.
#include <gtest/gtest.h>

#include <string>

#include "output/outputs.h"
#include "common/records.h"

namespace {

struct UnitCase {
  const char *letters;
  int period;
  const char *unit;
  int matches, mismatches;
  int a, c, g, t;
};

TEST(RepRecord, UnitIsTheConsensusOfTheCopiesAndPairsAreCountedOnePeriodApart) {
  const UnitCase cases[] = {
      // exact: the first period
      {"ACGACGACG", 3, "ACG", 6, 0, 3, 3, 3, 0},
      // one copy differs: the majority wins over the first copy
      {"GAAGCAGCAGCA", 3, "GCA", 8, 1, 5, 3, 4, 0},
      // two against two: the first copy's letter
      {"ACATGCATGCATACAT", 4, "ACAT", 10, 2, 6, 4, 2, 4},
      // a tie not involving the first copy's letter: the letter met first
      {"AGGAACCACC", 2, "AA", 1, 7, 4, 4, 2, 0},
      // the partial last copy counts where it reaches
      {"CATGATGA", 3, "GAT", 4, 1, 3, 1, 2, 2},
      // a three-way tie goes to the letter met first
      {"AGTACTATT", 3, "AGT", 4, 2, 3, 1, 1, 4},
      // lower case: counted as upper case, the unit in upper case
      {"tatAtA", 2, "TA", 4, 0, 3, 0, 0, 3},
  };
  for (const UnitCase &c : cases) {
    int length = static_cast<int>(std::string(c.letters).size());
    RepRecord rep = MakeRepRecord(c.letters, 5, length, c.period, 1.0f, 0.0f);
    EXPECT_EQ(rep.unit, c.unit) << c.letters;
    EXPECT_EQ(rep.start, 5);
    EXPECT_EQ(rep.end, 4 + length);
    EXPECT_EQ(rep.matches, c.matches) << c.letters;
    EXPECT_EQ(rep.mismatches, c.mismatches) << c.letters;
    EXPECT_EQ(rep.composition[0], c.a) << c.letters;
    EXPECT_EQ(rep.composition[1], c.c) << c.letters;
    EXPECT_EQ(rep.composition[2], c.g) << c.letters;
    EXPECT_EQ(rep.composition[3], c.t) << c.letters;
  }
}

TEST(SequenceRecords, SortedByStartEndPeriodAndEachOnce) {
  const char *x = "ACACACACACACAC";
  CollectRepetition(x, 20, 29, 2, 5.0f, 0.0f);
  CollectRepetition(x, 10, 21, 2, 6.0f, 0.0f);
  CollectRepetition(x, 10, 19, 4, 2.5f, 0.0f);
  CollectRepetition(x, 20, 29, 2, 5.0f, 0.0f);  // the same repetition from a second window
  CollectRepetition(x, 10, 19, 2, 5.0f, 0.0f);
  SequenceRecords seq = TakeSequence("s", 40);
  EXPECT_EQ(seq.name, "s");
  EXPECT_EQ(seq.letters, 40);
  const int expected[][3] = {{10, 19, 2}, {10, 19, 4}, {10, 21, 2}, {20, 29, 2}};
  ASSERT_EQ(seq.reps.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seq.reps[i].start, expected[i][0]);
    EXPECT_EQ(seq.reps[i].end, expected[i][1]);
    EXPECT_EQ(seq.reps[i].period, expected[i][2]);
  }
  EXPECT_TRUE(TakeSequence("t", 0).reps.empty());
}

TEST(SequenceRecords, ListedErrorRateAndRoundedShares) {
  const struct {
    float rate;
    int thousandths;
  } rates[] = {{0.0f, 0}, {0.0555556f, 56}, {2.0f / 14.0f, 143}, {0.4f, 400}, {1.0f, 1000}};
  for (const auto &r : rates) {
    RepRecord rep = MakeRepRecord("ACAC", 1, 4, 2, 2.0f, r.rate);
    EXPECT_EQ(ErrorThousandths(rep), r.thousandths) << r.rate;
  }
  EXPECT_EQ(RoundedShare(7, 22, 100), 32);   // 31.8
  EXPECT_EQ(RoundedShare(3, 22, 100), 14);   // 13.6
  EXPECT_EQ(RoundedShare(1, 8, 100), 13);    // 12.5: halves up
  EXPECT_EQ(RoundedShare(25, 4, 10), 63);    // 6.25 copies: 6.3
  EXPECT_EQ(RoundedShare(22, 3, 10), 73);    // 7.33 copies: 7.3
}

TEST(SequenceNames, PlainFileIsNamedAfterItsBaseName) {
  const char *const cases[][2] = {
      {"chr1.fa", "chr1"},   {"/data/x/chr2.fa.gz", "chr2"}, {"seq", "seq"},
      {"./dir.v2/s.txt", "s"}, {".hidden.fa", ".hidden"},    {"-", "sequence"},
      {"dir/", "sequence"},
  };
  for (const auto &c : cases) EXPECT_EQ(FileSequenceName(c[0]), c[1]) << c[0];
}

}  // namespace
