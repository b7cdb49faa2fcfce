// The head searches against brute force on random and planted windows at
// levels 1 to 4: every record is a repetition of its period with exactly k
// errors inside the search area, none is recorded twice, and every
// repetition inside the area that passes over the head is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/global_head.h"
#include "headsearch/headsearch.h"
#include "headsearch/window_picture.h"
#include "approximate/state.h"

using namespace testwin;

namespace {

std::string SomeLetters(std::mt19937 &rng, int n) {
  switch (rng() % 3) {
    case 0: return RandomLetters(rng, n, 2 + rng() % 3);
    case 1: return PlantedLetters(rng, n, 2 + rng() % 9, 4 + rng() % 12);
    default: return PlantedLetters(rng, n, 1 + rng() % 3, 3 + rng() % 5);
  }
}

// The repetitions of periods lo..hi inside (minBnd, maxBnd) that contain
// the letters h and h + 1.
std::set<Rec> Crossing(const Window &w, int k, int lo, int hi, int minBnd, int h, int maxBnd) {
  std::set<Rec> out;
  for (int p = lo; p <= hi; ++p)
    for (const Rec &r : AllRepeats(w.s(), w.n, p, k)) {
      const int L = std::get<1>(r), R = std::get<2>(r);
      if (L > minBnd && R < maxBnd && L < h && R > h + 1) out.insert(r);
    }
  return out;
}

// Checks the records of one head against the brute-force repetitions.
void CheckHead(const Window &w, int k, int lo, int hi, int minBnd, int h, int maxBnd,
               const std::vector<Rec> &got) {
  std::set<Rec> valid;
  for (int p = lo; p <= hi; ++p)
    for (const Rec &r : AllRepeats(w.s(), w.n, p, k)) valid.insert(r);
  std::set<Rec> seen;
  for (const Rec &r : got) {
    EXPECT_TRUE(valid.count(r)) << "not a repetition with " << k << " errors: p=" << std::get<0>(r)
                                << " (" << std::get<1>(r) << ", " << std::get<2>(r) << ")";
    EXPECT_GT(std::get<1>(r), minBnd);
    EXPECT_LT(std::get<2>(r), maxBnd);
    EXPECT_TRUE(seen.insert(r).second) << "recorded twice";
  }
  for (const Rec &r : Crossing(w, k, lo, hi, minBnd, h, maxBnd))
    EXPECT_TRUE(seen.count(r)) << "missed p=" << std::get<0>(r) << " (" << std::get<1>(r) << ", "
                               << std::get<2>(r) << ")";
}

TEST(LocalHeadSearch, MatchesBruteForceOnRandomAreas) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000 && !HasFailure(); ++trial) {
    const int n = 12 + rng() % 70;
    const int k = 1 + rng() % 4;
    Window w = MakeWindow(SomeLetters(rng, n));
    const int minp = std::max(2 * k, 1 + static_cast<int>(rng() % 3));
    const int maxp = n / 2;
    BeginLevel(w, k, minp, maxp);
    const int h = 1 + rng() % n;
    const int minBnd = -1 + static_cast<int>(rng() % (h + 1));  // -1 .. h - 1
    const int maxBnd = h + 1 + rng() % (n + 1 - h);              // h + 1 .. n + 1
    SetHead(minBnd, h, maxBnd, minp);
    FindHeadGDR();
    const int hi = std::min(curMaxPer, maxp);
    if (curMaxPer >= minp) {
      EXPECT_EQ(Period, hi + 1);
    }
    std::vector<Rec> got = TakeRecords();
    EndLevel();
    SCOPED_TRACE("trial " + std::to_string(trial) + " k=" + std::to_string(k) + " area (" +
                 std::to_string(minBnd) + ", " + std::to_string(h) + ", " +
                 std::to_string(maxBnd) + ")");
    CheckHead(w, k, minp, hi, minBnd, h, maxBnd, got);
  }
}

TEST(GlobalHeadSearch, MatchesBruteForceAtBlockBoundaries) {
  std::mt19937 rng(11);
  int *sums = static_cast<int *>(std::calloc(2, sizeof(int)));
  for (int trial = 0; trial < 3000 && !HasFailure(); ++trial) {
    const int n = 30 + rng() % 70;
    const int k = 1 + rng() % 4;
    Window w = MakeWindow(SomeLetters(rng, n));
    const int minp = 2 * k;
    BeginLevel(w, k, minp, n / 2);
    // A boundary far enough from the window start: 2 * maxSumFact <= h, and
    // maxSumFact above the room on the right, as the block sums make it.
    const int h = 2 * (minp + 3) + rng() % (n - 2 * (minp + 3) + 1);
    if (h + 2 > n + 1) {
      EndLevel();
      continue;
    }
    const int maxBnd = h + 2 + rng() % (n - h);
    if (maxBnd - h + 1 > h / 2) {
      EndLevel();
      continue;
    }
    sums[1] = maxBnd - h + 1 + rng() % (h / 2 - (maxBnd - h + 1) + 1);
    maxSumFact = sums;
    curBlock = 1;
    curHeadPstn = h;
    maxRepBnd = maxBnd;
    FindGlobalHeadGDR0();
    const int hi = std::min(std::max(maxBnd - h - 2, sums[1] - 2), n / 2);
    EXPECT_EQ(Period, std::max(hi, minp - 1) + 1);
    std::vector<Rec> got = TakeRecords();
    EndLevel();
    SCOPED_TRACE("trial " + std::to_string(trial) + " k=" + std::to_string(k) + " head " +
                 std::to_string(h) + " max " + std::to_string(maxBnd));
    CheckHead(w, k, minp, hi, -1, h, maxBnd, got);
  }
  maxSumFact = nullptr;
  std::free(sums);
}

}  // namespace
