// The block scan of whole windows at levels 1 to 4 against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mainstage.h"
#include "factorization/factorize.h"
#include "headsearch/window_picture.h"
#include "approximate/state.h"

using namespace testwin;

namespace {

// Factorizes the window in the end form, as the approximate search does.
void FactorizeEndForm(const Window &w) {
  lenWrd = w.n;
  seq_factor_copy = static_cast<unsigned char *>(std::malloc(w.n + 2));
  seq_factor_copy[0] = 0;
  seq_factor_copy[w.n + 1] = 0;
  for (int i = 1; i <= w.n; ++i)
    seq_factor_copy[i] = static_cast<unsigned char>(std::string("acgt").find(w.s()[i]) + 1);
  FACTYPE = 0;
  std::free(FactorizeforGDR());
  std::free(seq_factor_copy);
  seq_factor_copy = nullptr;
}

void ReleaseFactors() {
  std::free(factorEnds);
  std::free(copyEnds);
  factorEnds = copyEnds = nullptr;
}

// Shapes of the block scans run: numFullBlock 1 or more, finBlockSize 1 or
// more, blockSize, and whether some boundary took the global search.
std::set<std::tuple<bool, bool, int>> shapes;
int globalBoundaries = 0;

// Runs the block scan of level k on the window; returns its records.
std::vector<Rec> ScanLevel(const Window &w, int k) {
  seq_working_copy = w.s();
  maxNumErr = k;
  maxNumErr2 = k + 2;
  minPer = std::max(2, 2 * k);
  maxPer = w.n / 2;
  ComputeGlobalFactors();
  shapes.insert({numFullBlock > 1, finBlockSize > 1, blockSize});
  for (int g = 2; g <= numFullBlock; ++g)
    globalBoundaries += 2 * maxSumFact[g] <= factorEnds[g * blockSize];
  testing::internal::CaptureStdout();
  mainstage();
  testing::internal::GetCapturedStdout();
  std::vector<Rec> got = TakeRecords();
  std::free(presortLists);
  presortLists = nullptr;
  std::free(subRepEnd);
  subRepEnd = subRepBgn = nullptr;
  std::free(radFact);
  radFact = nullptr;
  return got;
}

// Every record of a level is a repetition of a searched period with exactly
// k errors bounded by mismatch pairs (the whole-window repetition of the end
// search aside), and every such repetition that passes over an s-factor
// boundary is recorded.
TEST(BlockScan, FindsExactlyTheRepetitionsOverFactorBoundaries) {
  std::mt19937 rng(5);
  int levels = 0;
  for (int trial = 0; trial < 900 && !HasFailure(); ++trial) {
    const int n = 20 + rng() % 180;
    const int k = 1 + rng() % 4;
    const int kind = rng() % 3;
    std::string letters = kind == 0   ? PlantedLetters(rng, n, 2 + rng() % 9, 4 + rng() % 12)
                          : kind == 1 ? PlantedLetters(rng, n, 1 + rng() % 3, 20 + rng() % 40)
                                      : RandomLetters(rng, n, 2 + rng() % 3);
    Window w = MakeWindow(letters);
    FactorizeEndForm(w);
    const int minp = std::max(2, 2 * k);
    if (numFact < k + 2 || n < 2 * minp) {
      ReleaseFactors();
      continue;
    }
    ++levels;
    SCOPED_TRACE("trial " + std::to_string(trial) + " k=" + std::to_string(k) + " " + letters);
    std::vector<Rec> got = ScanLevel(w, k);
    std::set<Rec> seen(got.begin(), got.end());
    std::set<Rec> valid;
    for (int p = minp; p <= n / 2; ++p)
      for (const Rec &r : AllRepeats(w.s(), w.n, p, k)) {
        valid.insert(r);
        const int L = std::get<1>(r), R = std::get<2>(r);
        bool crosses = false;
        for (int j = 1; j < numFact; ++j) crosses |= L < factorEnds[j] && R > factorEnds[j] + 1;
        if (!crosses) continue;
        EXPECT_TRUE(seen.count(r)) << "missed p=" << p << " (" << L << ", " << R << ")";
      }
    for (const Rec &r : got) {
      const int p = std::get<0>(r), L = std::get<1>(r), R = std::get<2>(r);
      if (L == 0 && R == n + 1 && Errors(w.s(), L, R, p) < k) continue;  // whole window
      EXPECT_TRUE(valid.count(r)) << "p=" << p << " (" << L << ", " << R << ")";
    }
    ReleaseFactors();
  }
  EXPECT_GT(levels, 300);
  EXPECT_EQ(shapes.size(), 8u);  // both block sizes, each with every shape
  EXPECT_GT(globalBoundaries, 0);
}

}  // namespace
