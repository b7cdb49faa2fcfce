#include "common/known_runs.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "support/rep_lists.h"

namespace {

// Windows of the shapes whose runs are remembered: random letters,
// exact arrays of short and long units, near-unary and (AC)^n letters with
// substitutions, long single-letter runs broken by a rare change, and
// two arrays side by side.
std::string Shape(int kind, std::mt19937 &rng) {
  const char kBases[] = "ACGT";
  auto random = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kBases[rng() % 4];
    return s;
  };
  auto array = [&](int unit, int n) {
    std::string u = random(unit), s;
    while (static_cast<int>(s.size()) < n) s += u;
    return s.substr(0, static_cast<size_t>(n));
  };
  auto substitute = [&](std::string s, int every) {
    for (char &c : s)
      if (rng() % every == 0) c = kBases[(std::string(kBases).find(c) + 1 + rng() % 3) % 4];
    return s;
  };
  const int n = 200 + static_cast<int>(rng() % 400);
  switch (kind) {
    case 0: return random(n);
    case 1: return array(1 + static_cast<int>(rng() % 60), n);
    case 2: return substitute(std::string(static_cast<size_t>(n), 'A'), 60);
    case 3: return substitute(array(2, n), 80);
    case 4: return substitute(std::string(static_cast<size_t>(n), 'C'), 250);
    default: return random(20) + array(1 + static_cast<int>(rng() % 9), n / 2) + array(10 + static_cast<int>(rng() % 40), n / 2);
  }
}

int NaiveNext(const std::string &s, int x, int end, int p) {
  for (int y = x; y < end; ++y)
    if (s[y - 1] != s[y - 1 - p]) return y;
  return end;
}

int NaivePrev(const std::string &s, int y0, int lo, int p) {
  for (int y = y0; y > lo; --y)
    if (s[y - 1] != s[y - 1 - p]) return y;
  return lo;
}

int NaivePeriod(const std::string &s, int a, int b) {
  for (int q = 1;; ++q) {
    bool fits = true;
    for (int y = a + q; y < b && fits; ++y) fits = s[y - 1] == s[y - 1 - q];
    if (fits) return q;
  }
}

// Many scans over one window, in and out of a stage scope: the remembered
// runs must never change an answer, whatever order the scans come in.
TEST(KnownRuns, ScansAgreeWithLetterByLetter) {
  std::mt19937 rng(3);
  for (int round = 0; round < 400; ++round) {
    const std::string text = Shape(round % 6, rng);
    const int n = static_cast<int>(text.size());
    TestWindow window(text);
    for (bool scoped : {false, true}) {
      std::optional<KnownRunScope> scope;
      if (scoped) scope.emplace();
      for (int i = 0; i < 300; ++i) {
        // Shifts of a few letters, and multiples of the shapes' units.
        int p = 1 + static_cast<int>(rng() % (i % 2 == 0 ? 12 : n / 2));
        int x = p + 1 + static_cast<int>(rng() % (n - p));
        int end = x + static_cast<int>(rng() % (n + 2 - x));
        ASSERT_EQ(NextDifferingPair(x, end, p), NaiveNext(text, x, end, p))
            << text << " x=" << x << " end=" << end << " p=" << p << " scoped=" << scoped;
        int y0 = p + 1 + static_cast<int>(rng() % (n - p));
        int lo = p + static_cast<int>(rng() % (y0 - p));
        ASSERT_EQ(PrevDifferingPair(y0, lo, p), NaivePrev(text, y0, lo, p))
            << text << " y0=" << y0 << " lo=" << lo << " p=" << p << " scoped=" << scoped;
        int a = 1 + static_cast<int>(rng() % n);
        int b = a + 1 + static_cast<int>(rng() % (n + 1 - a));
        ASSERT_EQ(SmallestPeriod(a, b), NaivePeriod(text, a, b)) << text << " a=" << a << " b=" << b;
      }
    }
  }
}

}  // namespace
