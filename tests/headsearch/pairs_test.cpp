// The pair cursors against a letter-by-letter scan: the chains of mismatch
// pairs upwards and downwards, for every shift, on
// random windows, exact arrays, single letters and units with substitutions,
// with and without remembered runs.
#include "headsearch/pairs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/known_runs.h"
#include "headsearch/scans.h"
#include "headsearch/window_picture.h"

using namespace testwin;

namespace {

std::string Letters(std::mt19937 &rng, int kind, int n) {
  switch (kind) {
    case 0: return RandomLetters(rng, n, 4);
    case 1: return std::string(static_cast<size_t>(n), 'a');
    case 2: return PlantedLetters(rng, n, 1 + rng() % 40, 1000000);  // exact array
    default: return PlantedLetters(rng, n, 1 + rng() % 20, 8 + rng() % 40);
  }
}

// The mismatch pairs from x up to the one at the zero after the window, and
// from x down to pair 0, one letter at a time.
std::vector<int> ChainUp(const char *s, int n, int q, int x) {
  std::vector<int> out;
  for (int y = x; y + q <= n + 1; ++y)
    if (s[y] != s[y + q]) out.push_back(y);
  return out;
}

std::vector<int> ChainDown(const char *s, int q, int x) {
  std::vector<int> out;
  for (int y = x; y >= 0; --y)
    if (s[y] != s[y + q]) out.push_back(y);
  return out;
}

TEST(PairCursors, ChainsMatchALetterByLetterScan) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 160 && !HasFailure(); ++trial) {
    const int n = trial % 4 == 0 ? 150 + rng() % 150 : 1 + rng() % 70;
    Window w = MakeWindow(Letters(rng, trial % 4, n));
    const char *s = w.s();
    seq_working_copy = seq_original1 = w.s();
    lenWrd = n;
    std::optional<KnownRunScope> scope;
    if (trial % 2 == 1) scope.emplace();
    for (int q = 1; q <= n; ++q) {
      // Every start on short windows, some starts and the ends on long ones.
      std::vector<int> starts;
      for (int x = 0; x + q <= n + 1; ++x)
        if (n < 100 || x < 20 || x + q > n - 18 || rng() % 16 == 0) starts.push_back(x);
      for (int x : starts) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " n=" + std::to_string(n) +
                     " q=" + std::to_string(q) + " x=" + std::to_string(x));
        std::vector<int> got;
        UpPairs up(s, q);
        for (int y = up.From(x);; y = up.After(y)) {
          got.push_back(y);
          if (y + q >= n + 1) break;
        }
        ASSERT_EQ(got, ChainUp(s, n, q, x));
        got.clear();
        DownPairs down(s, q);
        for (int y = down.From(x);; y = down.Before(y)) {
          got.push_back(y);
          if (y <= 0) break;
        }
        ASSERT_EQ(got, ChainDown(s, q, x));
      }
    }
  }
  seq_working_copy = seq_original1 = nullptr;
  lenWrd = 0;
}

// The mismatch pairs next to a split point that decide whether it can record
// anything: the split lengths r_(k-i) - l_i against the chains above.
TEST(PairCursors, QuietSplitPoint) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 200 && !HasFailure(); ++trial) {
    const int n = 40 + rng() % 120;
    const int k = 1 + rng() % 4;
    Window w = MakeWindow(Letters(rng, trial % 4, n));
    BeginLevel(w, k, 1, n / 2);
    for (int p = 1; p <= n / 2; ++p) {
      for (int c = 0; c + p < n; ++c) {
        const std::vector<int> up = ChainUp(w.s(), n, p, c + 1), down = ChainDown(w.s(), p, c);
        bool quiet = static_cast<int>(up.size()) > k && static_cast<int>(down.size()) > k && up[k] <= c + 16 &&
                     down[k] >= c - 15 && c >= 15 && c + p + 16 <= n + 1;
        for (int i = 0; quiet && i <= k; ++i) quiet = up[k - i] - down[i] <= p;
        int l0 = 0, rk = 0;
        ASSERT_EQ(QuietSplitAt(w.s(), c, p, k, l0, rk), quiet) << "p=" << p << " c=" << c;
        if (!quiet) continue;
        EXPECT_EQ(l0, down[0]);
        EXPECT_EQ(rk, up[k]);
      }
    }
    EndLevel();
  }
  seq_working_copy = nullptr;
  lenWrd = 0;
}

// The sliding windows (u_m, u_(k+1+m)), m <= k, of the right mismatch pairs
// from c + 1 are told quiet exactly when u_0..u_(2k+1) lie in the 32 pairs
// from c + 1 and no window spans more than p pairs.
TEST(PairCursors, QuietSlidingWindows) {
  // Windows laid out from their mismatch pairs, split point 19: the widest
  // window spans exactly p pairs, one more, or the 32 pairs hold too few.
  struct Case {
    int p, k;
    std::vector<int> mismatches;
    bool quiet;
  } cases[] = {
      {30, 1, {20, 21, 50, 51}, true},  {29, 1, {20, 21, 50, 51}, false}, {31, 1, {20, 21, 50, 51}, true},
      {30, 1, {20, 21, 50}, false},     {11, 2, {20, 21, 22, 30, 31, 33}, true},
      {10, 2, {20, 21, 22, 30, 31, 33}, false},
  };
  for (const Case &c : cases) {
    Window w = MakeWindow(Layout(c.p, Pairs(c.p + 70, c.p, c.mismatches)));
    BeginLevel(w, c.k, 1, w.n / 2);
    EXPECT_EQ(QuietSlide(w.s(), 19, c.p, c.k), c.quiet) << "p=" << c.p << " k=" << c.k;
    EndLevel();
  }
  std::mt19937 rng(13);
  for (int trial = 0; trial < 120 && !HasFailure(); ++trial) {
    const int n = 60 + rng() % 140;
    const int k = 1 + rng() % 4;
    Window w = MakeWindow(Letters(rng, trial % 4, n));
    BeginLevel(w, k, 1, n / 2);
    for (int p = 1; p <= n / 2; ++p) {
      for (int c = 0; c + p < n; ++c) {
        const std::vector<int> up = ChainUp(w.s(), n, p, c + 1);
        bool quiet = c + p + 32 <= n + 1 && static_cast<int>(up.size()) > 2 * k + 1 && up[2 * k + 1] <= c + 32;
        for (int m = 0; quiet && m <= k; ++m) quiet = up[k + 1 + m] - up[m] <= p;
        ASSERT_EQ(QuietSlide(w.s(), c, p, k), quiet) << "p=" << p << " c=" << c << " k=" << k;
      }
    }
    EndLevel();
  }
  seq_working_copy = nullptr;
  lenWrd = 0;
}

}  // namespace
