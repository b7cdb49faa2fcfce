/*
 * Checks how s-factors are grouped into global factors, and the table of powers of two used within
 * a group. Inputs and results both travel through globals, so a helper sets them, runs the
 * computation, copies the results out and releases what was allocated. The table test sets the
 * block size directly and needs no grouping run first.
 */
#include "approximate/global_factors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "approximate/mismatch.h"
#include "common/params.h"
#include "factorization/factorize.h"
#include "approximate/state.h"

namespace {

struct Blocks {
  int blockSize, numFullBlock, numGlobFact, finBlockSize, actPerBnd;
  std::vector<int> maxSumFact;  // entries 1..numGlobFact
};

// `ends` starts with 0, so it holds one entry more than there are factors. It is taken by value
// and outlives the call that reads `factorEnds`, which is cleared before the vector dies.
Blocks Compute(int k, std::vector<int> ends) {
  maxNumErr = k;
  maxNumErr2 = k + 2;
  numFact = static_cast<int>(ends.size()) - 1;
  factorEnds = ends.data();
  ComputeGlobalFactors();
  Blocks b{blockSize, numFullBlock, numGlobFact, finBlockSize, actPerBnd, {}};
  for (int g = 1; g <= numGlobFact; ++g) b.maxSumFact.push_back(maxSumFact[g]);
  std::free(maxSumFact);
  maxSumFact = nullptr;
  factorEnds = nullptr;
  return b;
}

TEST(GlobalFactors, WorkedExample) {
  Blocks b = Compute(1, {0, 1, 3, 6, 10, 15, 21});
  EXPECT_EQ(b.blockSize, 2);
  EXPECT_EQ(b.numFullBlock, 2);
  EXPECT_EQ(b.numGlobFact, 3);
  // The last block is counted apart even when full: 6 factors = 2 * 2 + 2.
  EXPECT_EQ(b.finBlockSize, 2);
  EXPECT_EQ(b.actPerBnd, 15);
  // Stretches of k + 2 = 3 factors ending at j = 3..6 span 6, 9, 12 and 15. Factor 2, the last of
  // global factor 1, lies in j = 3 and 4 only, hence 9.
  EXPECT_EQ(b.maxSumFact, (std::vector<int>{9, 15, 15}));
}

TEST(GlobalFactors, BlockSizeIsLargestPowerOfTwoUpToKPlusOne) {
  std::vector<int> ends;
  for (int j = 0; j <= 40; ++j) ends.push_back(j * (j + 1) / 2);
  for (auto [k, size] : std::vector<std::pair<int, int>>{
           {1, 2}, {2, 2}, {3, 4}, {6, 4}, {7, 8}, {14, 8}, {15, 16}})
    EXPECT_EQ(Compute(k, ends).blockSize, size) << "k=" << k;
}

// numFact = k + 2: only the whole window forms a stretch of k + 2 factors.
TEST(GlobalFactors, JustEnoughFactors) {
  Blocks b = Compute(3, {0, 1, 2, 4, 7, 31});  // n = 30
  EXPECT_EQ(b.blockSize, 4);
  EXPECT_EQ(b.numFullBlock, 1);
  EXPECT_EQ(b.finBlockSize, 1);
  EXPECT_EQ(b.actPerBnd, 31);
  EXPECT_EQ(b.maxSumFact, (std::vector<int>{31, 0}));
}

// A factor count that is a multiple of the block size leaves a last global
// factor of full size.
TEST(GlobalFactors, LastGlobalFactorOfFullSize) {
  Blocks b = Compute(3, {0, 1, 2, 3, 5, 8, 9, 12, 20});
  EXPECT_EQ(b.numFullBlock, 1);
  EXPECT_EQ(b.numGlobFact, 2);
  EXPECT_EQ(b.finBlockSize, 4);
  // Stretches of 5: j = 5..8 give 8, 8, 10, 17; factor 4 lies in j = 5..8.
  EXPECT_EQ(b.actPerBnd, 17);
  EXPECT_EQ(b.maxSumFact, (std::vector<int>{17, 17}));
}

TEST(GlobalFactors, VerboseLinesOncePerLevel) {
  verbose = 1;
  testing::internal::CaptureStdout();
  Compute(1, {0, 1, 3, 6, 10, 15, 21});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Global factor has 2 Lempel-Ziv factors\nInput sequence has 3 global factors\n\n");
  // The flag is global, so it is reset for later tests.
  verbose = 0;
}

TEST(RadFact, LargestPowerOfTwoDividingTheIndex) {
  for (auto [size, want] : std::vector<std::pair<int, std::vector<int>>>{
           {2, {0, 1}}, {4, {0, 1, 2, 1}}, {8, {0, 1, 2, 1, 4, 1, 2, 1}}}) {
    blockSize = size;
    ComputeRadFact();
    // Entry 0 is 0; at size 8, index 6 gives 2 and index 4 gives 4.
    EXPECT_EQ(std::vector<int>(radFact, radFact + size), want);
    std::free(radFact);
    radFact = nullptr;
  }
}

}  // namespace
