// The sorting of the first-type runs from lists by end into lists by start,
// against a stable sort of the same runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "common/alloc.h"
#include "common/parallel.h"
#include "common/repnode.h"
#include "common/window.h"
#include "common/params.h"
#include "exact/sorting.h"
#include "factorization/factorize.h"
#include "support/factor_copies.h"

namespace {

using Entry = std::tuple<int, int, int>;  // initPstn, endPstn, period

// Sorts `records` random runs of a window of n letters and checks every
// start list against the lists built from the runs directly.
void CheckSort(std::mt19937 &rng, int n, int records, int round) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  lenWrd = n;
  dblMinPer = 2 * uniform(1, 2);
  presortLists = NewListArray(n + 2);
  ASSERT_NE(presortLists, nullptr);
  // Runs put at the front of their end's list, as the boundary search does.
  std::vector<std::vector<Entry>> byEnd(n + 2);
  for (int k = records; k > 0; --k) {
    int end = uniform(dblMinPer, n);
    int init = uniform(0, end - dblMinPer);
    int copies = uniform(0, 4) == 0 ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      int period = uniform(1, 40);
      RepNode *node = NewRepNode(period, init, end);
      node->next = presortLists[end];
      presortLists[end] = node;
      byEnd[end].insert(byEnd[end].begin(), Entry{init, end, period});
    }
  }
  std::vector<std::vector<Entry>> want(n + 2);
  for (int e = 0; e <= n + 1; ++e)
    for (const Entry &r : byEnd[e]) want[std::get<0>(r)].push_back(r);

  EmergSortFirstTypeRepeats();
  EXPECT_EQ(maxIntPtr, n - dblMinPer);
  for (int s = 0; s <= n + 1; ++s) {
    std::vector<Entry> got;
    for (RepNode *r = sortedLists[s]; r != nullptr; r = r->next) got.push_back({r->initPstn, r->endPstn, r->period});
    ASSERT_EQ(got, want[s]) << "round " << round << " start " << s;
    FreeRepList(sortedLists[s]);
  }
  QuarnFree(sortedLists);
  presortLists = sortedLists = nullptr;
}

// Each start list holds its runs by increasing end; runs of one end keep the
// order they had in the list of that end.  Runs of equal ends and starts with
// different periods are put in to tell the orders apart.
TEST(EmergSort, ListsByStartInOrderOfEndStableWithinAnEnd) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const int n = std::uniform_int_distribution<int>(4, 80)(rng);
    CheckSort(rng, n, std::uniform_int_distribution<int>(0, 3 * n)(rng), round);
  }
}

// The same in a window of over a million letters, moved on the helpers of a
// budget.
TEST(EmergSort, OnHelpersAsOnOneThread) {
  std::mt19937 rng(12);
  SetThreadBudget(4);
  CheckSort(rng, (1 << 20) + 3000, 300000, 0);
  SetThreadBudget(1);
}

// The copying into the factors of a window of over two million letters on
// the helpers of a budget makes the lists of one thread, record for record:
// as one window, and as a window whose listing ends at a third of it (no
// copies into factors from there on).
TEST(FindSecondTypeExactRepeats, OnHelpersAsOnOneThread) {
  std::mt19937 rng(13);
  const int n = (1 << 21) + 5000;
  const RandomCopying c = MakeCopying(rng, n, n);
  const int savedStep = step, savedLast = LastWindow;
  for (const int listingEnd : {-1, n / 3}) {
    ExpectCopiesAsOneThread(c, [&] {
      lenWrd = n;
      dblMinPer = 4;
      step = listingEnd;
      LastWindow = 0;
      // The begin form: the occurrence of factor k + 1 starts after
      // copyBgns[k]; both arrays are released by the copying.
      const size_t count = c.last.size();
      factorBgns = static_cast<int *>(QuarnMalloc(count * sizeof(int)));
      copyBgns = static_cast<int *>(QuarnMalloc(count * sizeof(int)));
      std::copy(c.last.begin(), c.last.end(), factorBgns);
      for (size_t k = 1; k < count; ++k) copyBgns[k - 1] = c.occurrence[k] - 1;
      numFact = static_cast<int>(count) - 1;
      FindSecondTypeExactRepeats();
    });
  }
  step = savedStep;
  LastWindow = savedLast;
}

}  // namespace
