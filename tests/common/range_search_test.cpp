// The ranges of a boundary search on helpers: the lists, the messages and
// Period come out as one thread leaves them, ranges whose helper work was
// abandoned included, and an end on the window's thread waits for its
// helpers and gives them back.
#include "common/range_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/parallel.h"
#include "common/repnode.h"
#include "common/streams.h"
#include "common/window.h"
#include "support/ranges_on_helpers.h"

namespace {

constexpr int kUnits = 400;
const std::vector<int> kPositions = [] {
  std::vector<int> p;
  for (int u = 0; u < kUnits; ++u) p.push_back(3 * u + u % 2);
  return p;
}();

// Unit u: records into a few lists, the same one twice now and then, with
// periods that say which unit made them, and leaves another Period; three
// units write a line, which a helper cannot do quietly.
void SearchUnits(int from, int to) {
  for (int u = from; u < to; ++u) {
    Period = u % 11 + 1;
    NewFirstTypeRepeat(u, u % 7);
    if (u % 5 == 0) NewFirstTypeRepeat(u + 1, u % 7);
    Period = 100 + u;
    NewFirstTypeRepeat(u, (u + 3) % 7);
    if (u == 150 || u == 151 || u == 390) std::fprintf(Out(), "unit %d\n", u);
    Period = 1000 + u;
  }
}

using Lists = std::vector<std::vector<std::tuple<int, int, int>>>;

struct Searched {
  Lists lists;
  std::string out;
  int period;
};

Searched Search() {
  lenWrd = 3 * kUnits;
  presortLists = NewListArray(7);
  RangeSearch s{kUnits, kPositions.data(), 1, SearchUnits, [](const std::function<void()> &work) { work(); },
                NewFirstTypeRepeat};
  testing::internal::CaptureStdout();
  SearchRanges(s);
  Searched got{Lists(7), testing::internal::GetCapturedStdout(), Period};
  for (int e = 0; e < 7; ++e) {
    for (RepNode *r = presortLists[e]; r != nullptr; r = r->next)
      got.lists[static_cast<size_t>(e)].emplace_back(r->period, r->initPstn, r->endPstn);
    FreeRepList(presortLists[e]);
  }
  std::free(presortLists);
  presortLists = nullptr;
  return got;
}

TEST(SearchRanges, ListsMessagesAndPeriodAsOneThreadLeavesThem) {
  const Searched one = Search();
  ASSERT_NE(one.out.find("unit 390\n"), std::string::npos);
  for (int letters : {1, 4, 50, 2000}) {
    RangesOnHelpers helpers(letters);
    for (int round = 0; round < 5; ++round) {
      const Searched many = Search();
      EXPECT_EQ(many.lists, one.lists) << letters;
      EXPECT_EQ(many.out, one.out) << letters;
      EXPECT_EQ(many.period, one.period) << letters;
    }
  }
}

struct Stop {};

TEST(SearchRanges, AnEndInTheReplayWaitsForTheHelpersAndGivesThemBack) {
  RangesOnHelpers helpers(3);
  lenWrd = 3 * kUnits;
  presortLists = NewListArray(7);
  // The window's thread is slow, so that helpers have ranges for it to
  // replay.
  auto slowHere = [](int from, int to) {
    if (!OnHelperThread()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    SearchUnits(from, to);
  };
  RangeSearch s{kUnits, kPositions.data(), 1, slowHere, [](const std::function<void()> &work) { work(); },
                [](int, int) { throw Stop{}; }};
  testing::internal::CaptureStdout();
  EXPECT_THROW(SearchRanges(s), Stop);
  testing::internal::GetCapturedStdout();
  for (int e = 0; e < 7; ++e) FreeRepList(presortLists[e]);
  std::free(presortLists);
  presortLists = nullptr;
  int taken = 0;
  for (int more; (more = TakeHelpers(100)) > 0;) taken += more;
  EXPECT_EQ(taken, 4);
  GiveBackHelpers(taken);
}

}  // namespace
