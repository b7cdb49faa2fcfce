#include "approximate/second_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/parallel.h"
#include "common/status.h"
#include "common/window.h"
#include "exact/sorting.h"
#include "factorization/factorize.h"
#include "support/factor_copies.h"
#include "support/rep_lists.h"

namespace {

// Window of 30 letters, dblMinPer 4 (minGapLen 6); s-factors 2..7 (6 letters),
// 8..14 (7 letters, earlier occurrence ending at 7) and 15..31 (earlier
// occurrence ending at 20).
TEST(FindSecondTypeRepeats, CopiesFromEarlierOccurrences) {
  TestWindow window(std::string(30, 'A'));
  dblMinPer = 4;
  int ends[] = {0, 1, 7, 14, 31};
  int copies[] = {0, 1, 5, 7, 20};
  factorEnds = ends;
  copyEnds = copies;
  numFact = 4;
  presortLists = sortedLists = NewListArray(lenWrd + 2);
  // Start 1, increasing ends: the repetition ending at the occurrence's end
  // (7) and every one after it stay behind.
  sortedLists[1] = MakeList({{2, 1, 6}, {2, 1, 7}, {3, 1, 6}});
  sortedLists[2] = MakeList({{2, 2, 6}});  // would land at 9
  sortedLists[8] = MakeList({{3, 8, 20}});

  FindSecondTypeRepeats();

  // Factor 2..7 is too short; factor 8..14 takes copies at 8 only.
  for (int s = 3; s <= 7; ++s) EXPECT_EQ(sortedLists[s], nullptr) << s;
  EXPECT_EQ(ListOf(sortedLists[8]), (std::vector<Rep>{{2, 8, 13}, {3, 8, 20}}));
  EXPECT_EQ(sortedLists[8]->ahead, 0);
  EXPECT_EQ(sortedLists[9], nullptr);
  // Factor 15..31, shift 11, starts 15..25: start 19 copies from start 8,
  // which received its own copy above; (3, 8, 20) ends at the occurrence's end.
  EXPECT_EQ(ListOf(sortedLists[19]), (std::vector<Rep>{{2, 19, 24}}));
  for (int s = 10; s <= 31; ++s) EXPECT_EQ(sortedLists[s] != nullptr, s == 19) << s;
  FreeListArray(sortedLists, lenWrd + 2);
  presortLists = nullptr;
  factorEnds = copyEnds = nullptr;
}

// The copying of a window of over a million letters, as FindSecondTypeRepeats
// finds it.
class LongWindowCopying : public ::testing::Test {
 protected:
  LongWindowCopying() {
    std::mt19937 rng(9);
    c_ = MakeCopying(rng, kLetters, kLetters + 1);
    // The end form: the occurrence of factor k ends at copyEnds[k].
    ends_ = c_.last;
    copies_.assign(ends_.size(), 0);
    for (size_t k = 2; k < ends_.size(); ++k) copies_[k] = c_.occurrence[k] + ends_[k] - ends_[k - 1] - 1;
  }

  void Copy() {
    TestWindow window(std::string(kLetters, 'A'));
    dblMinPer = 4;
    factorEnds = ends_.data();
    copyEnds = copies_.data();
    numFact = static_cast<int>(ends_.size()) - 1;
    FindSecondTypeRepeats();
    factorEnds = copyEnds = nullptr;
  }

  static constexpr int kLetters = (1 << 20) + 5000;
  RandomCopying c_;
  std::vector<int> ends_, copies_;
};

// On the helpers of a budget it makes the lists of one thread, record for
// record.
TEST_F(LongWindowCopying, OnHelpersAsOnOneThread) {
  ExpectCopiesAsOneThread(c_, [this] { Copy(); });
}

// A record that cannot be had ends the run at the same copy as on one
// thread (the window's thread makes every record, in the one-thread order),
// with the same message and status, and the helpers are let go.
TEST_F(LongWindowCopying, OutputTooBigOnHelpersAsOnOneThread) {
  const RefusedCopying one = CopiedUntilRefused(c_, 1, 100000, [this] { Copy(); });
  EXPECT_EQ(one.status, status::kOutputTooBigCopies);
  EXPECT_EQ(one.written, "The output is too big.\nNarrow the period bounds.\n");
  const RefusedCopying helped = CopiedUntilRefused(c_, 4, 100000, [this] { Copy(); });
  EXPECT_EQ(helped.status, one.status);
  EXPECT_EQ(helped.written, one.written);
  EXPECT_TRUE(helped.lists.runs == one.lists.runs && helped.lists.begins == one.lists.begins);
}

// Random start lists as the level leaves them: repetitions of periods
// minPer..top - 1 with exclusive bounds inside the window.
struct RandomLevel {
  int n, minP, perBnd;
  std::vector<std::vector<Rep>> starts;
};

RandomLevel MakeLevel(std::mt19937 &rng, int length = 0, int records = 60) {
  RandomLevel lv;
  lv.n = length > 0 ? length : 20 + static_cast<int>(rng() % 200);
  lv.minP = 1 + static_cast<int>(rng() % 4);
  int half = lv.n / 2;
  lv.perBnd = lv.minP + 1 + static_cast<int>(rng() % (half + 5));  // sometimes above half + 1
  int top = std::min(lv.perBnd, half + 1);
  lv.starts.assign(static_cast<size_t>(lv.n - 2 * lv.minP + 1), {});
  int count = static_cast<int>(rng() % records);
  for (int i = 0; i < count && top > lv.minP; ++i) {
    int p = lv.minP + static_cast<int>(rng() % (top - lv.minP));
    int maxStart = lv.n - 2 * p;  // end >= start + 2p + 1 <= n + 1
    if (maxStart < 0) continue;
    int s = static_cast<int>(rng() % (maxStart + 1));
    int e = s + 2 * p + 1 + static_cast<int>(rng() % (lv.n - 2 * p - s + 1));
    lv.starts[s].emplace_back(p, s, e);
  }
  return lv;
}

void LoadLevel(const RandomLevel &lv) {
  lenWrd = lv.n;
  minPer = lv.minP;
  dblMinPer = 2 * minPer;
  maxPer = lv.n / 2;
  actPerBnd = lv.perBnd;
  maxIntPtr = lv.n - dblMinPer;
  presortLists = sortedLists = NewListArray(lv.n + 2);
  for (size_t s = 0; s < lv.starts.size(); ++s) sortedLists[s] = MakeList(lv.starts[s]);
}

// Both sorts of one level give the lists by period: by increasing start,
// equal starts in the reverse of their start-list order.
void CheckBothSorts(const RandomLevel &lv, int round) {
  std::map<int, std::vector<Rep>> expect;
  for (int s = static_cast<int>(lv.starts.size()) - 1; s >= 0; --s)
    for (const Rep &r : lv.starts[s]) {
      auto &list = expect[std::get<0>(r)];
      list.insert(list.begin(), r);
    }
  int bound = std::min(lv.perBnd, lv.n / 2 + 1);

  LoadLevel(lv);
  perLists = NewListArray(actPerBnd);
  int allocated = actPerBnd;
  SortAllRepeats();
  EXPECT_EQ(sortedLists, nullptr);
  EXPECT_EQ(actPerBnd, bound);
  std::vector<std::vector<Rep>> normal;
  for (int p = 0; p < actPerBnd; ++p) normal.push_back(ListOf(perLists[p]));
  FreeListArray(perLists, allocated);

  LoadLevel(lv);
  EmergSortAllRepeats();
  EXPECT_EQ(sortedLists, nullptr);
  ASSERT_EQ(actPerBnd, bound);
  for (int p = 0; p < actPerBnd; ++p) {
    EXPECT_EQ(ListOf(perLists[p]), normal[p]) << "round " << round << " period " << p;
    EXPECT_EQ(normal[p], expect.count(p) ? expect[p] : std::vector<Rep>{}) << p;
  }
  FreeListArray(perLists, actPerBnd);
}

TEST(SortAllRepeats, BothSortsGiveTheSameLists) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) CheckBothSorts(MakeLevel(rng), round);
}

// A level of a window of over a million letters, regrouped on the helpers
// of a budget.
TEST(SortAllRepeats, OnHelpersAsOnOneThread) {
  std::mt19937 rng(8);
  SetThreadBudget(4);
  CheckBothSorts(MakeLevel(rng, (1 << 20) + 5000, 200000), 0);
  SetThreadBudget(1);
}

}  // namespace
