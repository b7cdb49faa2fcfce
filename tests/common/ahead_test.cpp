// Loops computed ahead: every piece is computed once, by a helper or by the
// caller; a piece whose computing writes is left to the caller; helpers stay
// within their lead; and lists cut while they are built come back in pieces
// that cover each list in its order, each knowing the end before it.
#include "common/ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "common/parallel.h"
#include "common/streams.h"

namespace {

// A budget of `threads` for one test; none again afterwards.
struct Budget {
  explicit Budget(int threads) { SetThreadBudget(threads); }
  ~Budget() { SetThreadBudget(1); }
};

TEST(ChunksAhead, PiecesTakenOnlyWhenComputedQuietlyWithinTheLead) {
  constexpr int kCount = 300, kLead = 5;
  // Pieces whose computing writes: a helper that meets one stops.
  auto writes = [](int i) { return i == 7 || i == 150; };
  for (int threads : {1, 4}) {
    Budget budget(threads);
    std::vector<std::atomic<int>> byHelper(kCount);
    std::vector<int> byCaller(kCount, 0);
    std::atomic<int> reached{0}, farthest{0};
    int taken = 0;
    {
      ChunksAhead ahead(kCount);
      EXPECT_EQ(ahead.Active(), threads > 1);
      ahead.Start(kCount, kLead, [&](int i) {
        byHelper[static_cast<size_t>(i)].fetch_add(1);
        const int lead = i - reached.load();
        for (int f = farthest.load(); lead > f && !farthest.compare_exchange_weak(f, lead);) {
        }
        if (writes(i)) std::fputs("noted\n", Out());
      });
      // A helper has the first piece before the caller reaches it.
      while (threads > 1 && byHelper[0].load() == 0) std::this_thread::yield();
      for (int i = 0; i < kCount; ++i) {
        reached.store(i);
        if (ahead.Take(i)) {
          ++taken;
          EXPECT_FALSE(writes(i)) << i;
          EXPECT_EQ(byHelper[static_cast<size_t>(i)].load(), 1) << i;
        } else {
          ++byCaller[static_cast<size_t>(i)];
        }
      }
    }
    for (int i = 0; i < kCount; ++i) {
      EXPECT_LE(byHelper[static_cast<size_t>(i)].load(), 1) << i;
      EXPECT_LE(byCaller[static_cast<size_t>(i)], 1) << i;
    }
    EXPECT_LE(farthest.load(), kLead);
    if (threads == 1) {
      EXPECT_EQ(taken, 0);
    } else {
      EXPECT_GT(taken, 0);
    }
    // The helpers are given back: the budget has all its threads.
    int back = 0;
    for (int more; (more = TakeHelpers(100)) > 0;) back += more;
    EXPECT_EQ(back, threads > 1 ? threads : 0);
    GiveBackHelpers(back);
  }
}

// Lists by period built at their front with cuts noted, as the stages build
// them; each repetition's end is its index, so that `before` can be checked.
struct Lists {
  std::vector<RepNode> nodes;
  std::vector<RepNode *> heads;
  Lists(const std::vector<int> &sizes, bool noteCuts) : nodes(0), heads(sizes.size(), nullptr) {
    size_t total = 0;
    for (int n : sizes) total += static_cast<size_t>(n);
    nodes.resize(total);
    if (noteCuts) {
      EXPECT_TRUE(listCuts.Start(heads.data(), static_cast<int>(heads.size())));
    }
    size_t next = 0;
    // Interleaved, as repetitions of all periods come by start.
    for (int round = 0; next < total; ++round)
      for (size_t p = 0; p < sizes.size(); ++p) {
        if (round >= sizes[p]) continue;
        RepNode *node = &nodes[next++];
        *node = {0, static_cast<int>(p), 0, static_cast<int>(next), nullptr};
        PushAhead(&heads[p], node);
        if (noteCuts) listCuts.Pushed(static_cast<int>(p), node);
      }
  }
};

void Walk(const ListPiece &piece, std::vector<const RepNode *> &out) {
  for (const RepNode *r = piece.from; r != piece.stop; r = r->next) out.push_back(r);
}

TEST(PeriodsAhead, PiecesCoverEachListInItsOrder) {
  Budget budget(4);
  const int big = 3 * ListCuts::kEvery + 5;
  // Periods 0 (not searched), 1 empty, 2 short, 3 cut three times, 4 exactly
  // one cut long.
  for (bool noteCuts : {false, true}) {
    Lists lists({7, 0, 10, big, ListCuts::kEvery + 1}, noteCuts);
    PeriodsAhead<const RepNode *> ahead(lists.heads.data(), 1, 5, Walk, {});
    ASSERT_TRUE(ahead.Active());
    for (int p = 4; p >= 1; --p) {
      std::vector<const RepNode *> walked, made;
      const RepNode *last = nullptr;
      for (int i = ahead.First(p); i < ahead.First(p - 1); ++i) {
        const ListPiece &piece = ahead.Piece(i);
        EXPECT_EQ(piece.period, p);
        EXPECT_EQ(piece.head, i == ahead.First(p));
        if (!piece.head) {
          EXPECT_EQ(piece.before, last->endPstn);
        }
        if (!ahead.Take(i, made)) {
          made.clear();
          Walk(piece, made);
        }
        walked.insert(walked.end(), made.begin(), made.end());
        if (!made.empty()) last = made.back();
      }
      std::vector<const RepNode *> list;
      for (const RepNode *r = lists.heads[static_cast<size_t>(p)]; r != nullptr; r = r->next) list.push_back(r);
      EXPECT_EQ(walked, list) << p;
      const int pieces = ahead.First(p - 1) - ahead.First(p);
      const int expected = list.empty() ? 0 : noteCuts ? 1 + static_cast<int>(list.size()) / ListCuts::kEvery : 1;
      EXPECT_EQ(pieces, expected) << p;
    }
  }
  // Cuts belong to the lists they were noted for.
  Lists other({3, 3}, false);
  EXPECT_EQ(listCuts.Of(other.heads.data(), 1), nullptr);
  listCuts.Clear();
}

}  // namespace
