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
#include "common/known_runs.h"
#include "support/ranges_on_helpers.h"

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

// The records of every list by end position, each list in its order.
std::vector<Rec> RecordsInOrder() {
  std::vector<Rec> out;
  for (int e = 0; e <= lenWrd + 1; ++e) {
    for (RepNode *r = presortLists[e]; r != nullptr; r = r->next) out.emplace_back(r->period, r->initPstn, r->endPstn);
    FreeRepList(presortLists[e]);
    presortLists[e] = nullptr;
  }
  return out;
}

// Runs the block scan of level k on the window; returns its records.
std::vector<Rec> ScanLevel(const Window &w, int k, std::vector<Rec> (*take)() = TakeRecords) {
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
  {
    KnownRunScope knownRuns;
    mainstage();
  }
  testing::internal::GetCapturedStdout();
  std::vector<Rec> got = take();
  std::free(presortLists);
  presortLists = nullptr;
  std::free(subRepEnd);
  subRepEnd = subRepBgn = nullptr;
  std::free(radFact);
  radFact = nullptr;
  return got;
}

// Letters of a repeat with few or many changes, or random letters.
std::string MixedLetters(std::mt19937 &rng, int n) {
  const int kind = rng() % 3;
  return kind == 0   ? PlantedLetters(rng, n, 2 + rng() % 9, 4 + rng() % 12)
         : kind == 1 ? PlantedLetters(rng, n, 1 + rng() % 3, 20 + rng() % 40)
                     : RandomLetters(rng, n, 2 + rng() % 3);
}

// Factorizes the window; false, with the factors given back, when level k
// has too few factors or the window is too short for its periods.
bool FactorizedForLevel(const Window &w, int k) {
  FactorizeEndForm(w);
  if (numFact >= k + 2 && w.n >= 2 * std::max(2, 2 * k)) return true;
  ReleaseFactors();
  return false;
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
    const std::string letters = MixedLetters(rng, n);
    Window w = MakeWindow(letters);
    if (!FactorizedForLevel(w, k)) continue;
    const int minp = std::max(2, 2 * k);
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

// Global factors cut into ranges of a few letters, searched on helpers and
// replayed in order: every list holds the records of the scan on one
// thread, in its order.
TEST(BlockScan, OnHelpersTheListsOfOneThread) {
  std::mt19937 rng(11);
  int compared = 0;
  for (int trial = 0; trial < 300 && !HasFailure(); ++trial) {
    const int n = 60 + rng() % 400;
    const int k = 1 + rng() % 4;
    const std::string letters = MixedLetters(rng, n);
    Window w = MakeWindow(letters);
    if (!FactorizedForLevel(w, k)) continue;
    SCOPED_TRACE("trial " + std::to_string(trial) + " k=" + std::to_string(k) + " " + letters);
    const std::vector<Rec> one = ScanLevel(w, k, RecordsInOrder);
    std::vector<Rec> many;
    {
      RangesOnHelpers helpers(1 + static_cast<int>(rng() % 12));
      many = ScanLevel(w, k, RecordsInOrder);
    }
    EXPECT_EQ(many, one);
    compared += !one.empty();
    ReleaseFactors();
  }
  EXPECT_GT(compared, 150);
}

}  // namespace
