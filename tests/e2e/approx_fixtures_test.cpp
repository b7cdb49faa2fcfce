// Small whole runs of the approximate search whose listings were worked out
// by hand, step by step, from the letters: the repetitions with exactly k
// mismatches, the runs they form and their trimming, the period check, the
// score threshold and the merge with the exact runs.
//
// Notation: pair x of period p compares the letters at x and x + p; a
// repetition (L, R) of period p is bounded by the mismatch pairs L and R - p
// (exclusive bounds, letters L + 1 .. R - 1) and holds exactly k mismatch
// pairs between them; it needs R - L > 2p. Positions outside the sequence
// hold zero, so pair 0 and pair n + 1 - p are always mismatches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

const std::string kHeader =
    "   from   ->       to  : \t size\t <per.>\t [exp.]\t\t err-rate \tsequence\n";
const std::string kRule = " " + std::string(93, '-') + "\n";

std::string Window(int n) { return "\n* Processing window [1 : " + std::to_string(n) + "] *\n\n"; }

// The whole standard output of a window that lists `line` (one repetition),
// or nothing when it is empty.
std::string Listing(int n, const std::string &line) {
  if (line.empty()) return Banner() + Window(n) + "RESULTS: There are no repeats in the processed sequence\n\n";
  return Banner() + Window(n) + kHeader + kRule + line + kRule +
         "RESULTS: There is 1 repeat in the processed sequence\n\n";
}

struct Fixture {
  const char *name;
  std::vector<std::string> args;
  int length;
  std::string line;    // the one listed repetition, or empty for none
  std::string filter;  // expected filter file, when -filter junk.txt is given
};

// 1. Period 5 with one substitution, resolution 1.
//    GGTCATCGAAGCTTC ACTGA ACTGA ACCGA ACTGA TTGCAGGATCCATGT (50 letters):
//    the array is 16..35, letter 28 is C where the unit has T. No exact run
//    has length - period >= 9 (16..27 and 29..35 are too short).
//    Period 5, mismatch pairs ..., 14, 15, 23, 28, 31, 32, ...: repetitions
//    (14, 28), (15, 33), (23, 36). Each starts at or before the current end
//    - 10, so they form one run (14, 36). Start trim: pair 15 mismatches, so
//    the run starts after it (15); the next mismatch, 23, is beyond 14 + 5.
//    End trim: letter 35 matches 30, 33 differs from 28 and 32 matches 27:
//    10 * 1 > 3 * 6 fails, and the next mismatch (28) lies below 36 - 5: the
//    end stays 36. Run 16..35, L = 20. Period 10 gives the repetition
//    (15, 36), the same letters. Period check: E(5) = 1 (28 is counted, 33
//    is its echo); E(4) = 11, E(3) = 15, E(2) = 14, E(1) = 15 never win
//    (15 * E / (20 - q) <= 1 needs E <= 1), so period 5 stays; the period 10
//    run checks to period 5 (E(6..9) = 11, 11, 12, 8) and lies inside it.
//    Score 1 / 15 = 0.067 against T(20) = 10 * 0.25 / 12 = 0.208: kept.
//    The other repetitions give short runs, each rejected for
//    length - period < 9 and written to the filter file, periods from the
//    largest down and, within a period, the latest start first: period 4,
//    (30, 39) gives 31..38 (no trim: 8 > 2 * 5 and 8 > 3 * 5 fail); period
//    3, (37, 44) gives 38..43 and (1, 8), (2, 9) give 3..7; period 2,
//    (46, 51) gives 48..50 and (13, 18), (14, 19) give 15..17. None of them
//    has a smaller period by the check.
// 2. The same at resolution 2. Level 2 (periods from 4) adds, for period 5,
//    the repetitions (11, 28), (14, 33), (15, 36), (23, 37), one run
//    (11, 37). Start trim: pairs 12, 13 match, 14 and 15 mismatch, pair 16
//    matches: 10 * 2 > 4 * 7 fails, start stays 11. End trim: letter 36
//    differs from 31 and goes (end 36); 33 differs, 32 matches: 20 > 4 * 7
//    fails; end 36. Run 12..35, L = 24, E(5) = 3 (19, 20, 28; 33 is the
//    echo of 28), no smaller period wins (19 * E / (24 - q) <= 3 needs
//    E <= 3). Score 3 / 19 = 0.158 against T(24) = 14 * 0.26 / 16 = 0.2275:
//    kept. It starts before the level 1 run 16..35 and ends with it, so the
//    merge keeps 12..35 alone.
// 3. An exact run stretched by one mismatch, resolution 1.
//    CTTGCAATCCGT GACTGACTGACTGACT CACT TTAGCGATGCCA (44 letters): letter 12
//    (T) already continues the unit, so the exact run of period 4 is
//    12..28 (L - P = 13). Letter 29 is C where G would continue it; 30..32
//    continue it. Period 4, mismatch pairs ..., 10, 11, 25, 29, 30, ...:
//    repetitions (10, 29), (11, 33), (25, 34), one run (10, 34). Start: pair
//    11 mismatches, start 11. End: letter 33 differs from 29, so the end
//    drops to 33; the next mismatch below 32 is 29, lower than 34 - 4:
//    end 33.
//    Run 12..32, L = 21, E(4) = 1, no smaller period wins. Score 1 / 17 =
//    0.059 against T(21) = 0.229: kept. Period 8 gives the run 12..32 too,
//    which checks to period 4 and lies inside. The exact run 12..28 starts
//    where the new run starts, so the merge leaves 12..32.
// 4. A run rejected by its score, resolution 1, smallest period 3 (so
//    period 2 is not searched), with the filter file.
//    TACCATATC CAGCAGCAGCAG AA TGCAAATTC (32 letters): exact run 10..21 of
//    period 3 (L - P = 9). Period 3, mismatch pairs ..., 8, 9, 19, 21, ...:
//    repetitions (8, 22) and (9, 24), one run (8, 24); pair 9 mismatches, so
//    the start becomes 9; at the end 23 matches, 22 differs, 21 matches:
//    6 * 1 > 2 * 4 fails, end 24. Run 10..23, L = 14, E(3) = 1, period 3
//    kept. Score 1 / 11 = 0.0909 above T(14) = 4 * 0.25 / 12 = 0.0833:
//    rejected, and the filter file gets its letters and T - score =
//    -0.007576. Period 6 gives the same letters, checked to period 3 and
//    dropped inside the period 3 run without a trace. Only the exact run is
//    listed, with rate 0.
// 5. The same with -allowsmall: the threshold of a run shorter than 22
//    becomes 0.25 - (22 - L) * 0.12 / 22, for L = 14 0.206, so the run
//    10..23 is kept. It starts where the exact run 10..21 starts and ends
//    after it: the merge leaves 10..23, E(3) = 1, rate 1 / 11 = 0.091.
// 6. A run whose period check falls below the smallest period, resolution
//    1, smallest period 3, with the filter file.
//    ACCCCGGG ACACACACACACAC GGGAGCTC (30 letters): the array 9..22 has
//    period 2, below 3, so no exact run is kept. Period 4, mismatch pairs
//    ..., 7, 8, 19, 20, ...: repetitions (7, 23), (8, 24), one run (7, 24);
//    pair 8 mismatches, start 8; letter 23 differs from 19, end 23; the run
//    is 9..22. Period 6 gives the same (mismatch pairs 7, 8, 17, 18). Odd
//    periods never match inside the array and periods 8 and up have too few
//    matching pairs. Period check of the period 4 run: E(4) = 0, so only a
//    q with E(q) = 0 wins: 2 (E(3), E(1) > 0); of the period 6 run: 4, then
//    2. Both are dropped for period 2 < 3 and both are written to the
//    filter file. Nothing is listed.
const Fixture kFixtures[] = {
    {"OneSubstitution",
     {"-res", "1", "-filter", "junk.txt", "-s", "GGTCATCGAAGCTTCACTGAACTGAACCGAACTGATTGCAGGATCCATGT"},
     50,
     "      16  ->        35 :   \t 20 \t <5> \t [4.00] \t 0.067 \t\tACTGA ACTGA ACCGA ACTGA \n",
     "ACTGATTG\nis of period 4 and length 8\n\nGCAGGA\nis of period 3 and length 6\n\n"
     "TCATC\nis of period 3 and length 5\n\nTGT\nis of period 2 and length 3\n\n"
     "CAC\nis of period 2 and length 3\n\n"},
    {"SecondLevelReachesFurther",
     {"-res", "2", "-s", "GGTCATCGAAGCTTCACTGAACTGAACCGAACTGATTGCAGGATCCATGT"},
     50,
     "      12  ->        35 :   \t 24 \t <5> \t [4.80] \t 0.158 \t\tCTTCA CTGAA CTGAA CCGAA CTGA \n",
     ""},
    {"ExactRunStretched",
     {"-res", "1", "-s", "CTTGCAATCCGTGACTGACTGACTGACTCACTTTAGCGATGCCA"},
     44,
     "      12  ->        32 :   \t 21 \t <4> \t [5.25] \t 0.059 \t\tTGAC TGAC TGAC TGAC TCAC T \n",
     ""},
    {"ScoreRejectsTheStretch",
     {"-res", "1", "-minperiod", "3", "-filter", "junk.txt", "-s", "TACCATATCCAGCAGCAGCAGAATGCAAATTC"},
     32,
     "      10  ->        21 :   \t 12 \t <3> \t [4.00] \t 0.000 \t\tCAG CAG CAG CAG \n",
     "CAGCAGCAGCAGAA\nis of period 3 and relative score -0.007576\n\n"},
    {"AllowSmallKeepsTheStretch",
     {"-res", "1", "-minperiod", "3", "-allowsmall", "-s", "TACCATATCCAGCAGCAGCAGAATGCAAATTC"},
     32,
     "      10  ->        23 :   \t 14 \t <3> \t [4.67] \t 0.091 \t\tCAG CAG CAG CAG AA \n",
     ""},
    {"PeriodCheckFallsBelowTheBound",
     {"-res", "1", "-minperiod", "3", "-filter", "junk.txt", "-s", "ACCCCGGGACACACACACACACGGGAGCTC"},
     30,
     "",
     "ACACACACACACAC\nis of period 2\n\nACACACACACACAC\nis of period 2\n\n"},
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.name; }

class ApproxFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(ApproxFixture, ListsTheHandDerivedRepeat) {
  const Fixture &f = GetParam();
  std::string dir;
  RunResult r = RunQuarnOnFile(f.args, "", &dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Listing(f.length, f.line));
  if (!f.filter.empty()) {
    EXPECT_EQ(ReadFile(dir + "/junk.txt"), f.filter);
  }
}

INSTANTIATE_TEST_SUITE_P(Whole, ApproxFixture, ::testing::ValuesIn(kFixtures),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
