// The approximate search end to end on random sequences with planted
// approximate tandem repeats: every listed line is checked against the input
// and against an independent recount of its error rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

struct Listed {
  int start, end, size, period;
  float exponent, rate;
  std::string letters;  // the printed copies joined
};

// The listing lines of quarn's text output, window by window.
std::vector<std::vector<Listed>> ParseListing(const std::string &out) {
  std::vector<std::vector<Listed>> windows;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("* Processing window", 0) == 0) windows.emplace_back();
    Listed r;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d  ->  %d :   \t %d \t <%d> \t [%f] \t %f \t\t%n", &r.start,
                    &r.end, &r.size, &r.period, &r.exponent, &r.rate, &used) != 6)
      continue;
    std::istringstream units(line.substr(static_cast<size_t>(used)));
    for (std::string u; units >> u;) r.letters += u;
    windows.back().push_back(r);
  }
  return windows;
}

// Mismatch count of the letters s[a..b) for the shift q: a mismatch at x
// (letters x and x - q differ) is not counted when the letter at x equals the
// one at x - 2q and the mismatch at x - q was counted: one substitution
// shows as two mismatches, one shift apart.
int CountErrors(const std::string &s, int a, int b, int q) {
  std::vector<char> counted(s.size(), 0);
  int e = 0;
  for (int x = a + q; x < b; ++x) {
    if (s[x] == s[x - q]) continue;
    bool single = x >= a + 2 * q && s[x] == s[x - 2 * q] && counted[x - q];
    if (!single) {
      counted[x] = 1;
      ++e;
    }
  }
  return e;
}

std::string Planted(std::mt19937 &rng, int repeats) {
  auto base = [&] { return "ACGT"[rng() % 4]; };
  std::string s;
  for (int r = 0; r < repeats; ++r) {
    for (int i = 0, flank = 50 + static_cast<int>(rng() % 300); i < flank; ++i) s += base();
    int period = 2 + static_cast<int>(rng() % 199);
    if (rng() % 2) period = 2 + static_cast<int>(rng() % 12);
    int copies = 2 + static_cast<int>(rng() % 19);
    double rate = 0.15 * static_cast<double>(rng() % 1000) / 1000.0;
    std::string unit;
    for (int i = 0; i < period; ++i) unit += base();
    for (int i = 0; i < period * copies && i < 1500; ++i) {
      char c = unit[static_cast<size_t>(i % period)];
      if (static_cast<double>(rng() % 10000) / 10000.0 < rate) c = "ACGT"[(c % 4 + 1 + rng() % 3) % 4];
      s += c;
    }
  }
  for (int i = 0; i < 100; ++i) s += base();
  return s;
}

struct Bounds {
  int minperiod = 1, maxperiod = 1 << 30, minsize = 1, maxsize = 1 << 30;
  float minexponent = 1.0f;
  std::vector<std::string> args() const {
    std::vector<std::string> a;
    if (minperiod > 1) a.insert(a.end(), {"-minperiod", std::to_string(minperiod)});
    if (maxperiod < (1 << 30)) a.insert(a.end(), {"-maxperiod", std::to_string(maxperiod)});
    if (minsize > 1) a.insert(a.end(), {"-minsize", std::to_string(minsize)});
    if (maxsize < (1 << 30)) a.insert(a.end(), {"-maxsize", std::to_string(maxsize)});
    if (minexponent > 1.0f) a.insert(a.end(), {"-exp", std::to_string(minexponent)});
    return a;
  }
};

struct Run {
  int start, end, period;  // 1-based, end inclusive
};

// Maximal exact repetitions by brute force: for each period, the maximal
// stretches of letters equal to the letter one period on; an interval keeps
// the smallest period that gives it.
std::vector<Run> ExactRuns(const std::string &s) {
  std::vector<Run> runs;
  const int n = static_cast<int>(s.size());
  for (int p = 1; p <= n / 2; ++p) {
    for (int i = 0; i + p < n;) {
      if (s[i] != s[i + p]) {
        ++i;
        continue;
      }
      int j = i;
      while (j + p < n && s[j] == s[j + p]) ++j;
      if (j - i >= p) {
        bool smaller = false;
        for (const Run &r : runs) smaller |= r.start == i + 1 && r.end == j + p;
        if (!smaller) runs.push_back({i + 1, j + p, p});
      }
      i = j;
    }
  }
  return runs;
}

// Checks every listed line of one run of quarn on `seq`.
void CheckListing(const std::string &seq, int k, const Bounds &b, const std::vector<std::string> &extra) {
  std::vector<std::string> args = b.args();
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"-res", std::to_string(k), "@"});
  RunResult r = RunQuarnOnFile(args, seq + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<Listed>> windows = ParseListing(r.out);
  ASSERT_FALSE(windows.empty());
  int lines = 0;
  for (const auto &w : windows) {
    for (size_t i = 0; i < w.size(); ++i) {
      const Listed &l = w[i];
      SCOPED_TRACE("line " + std::to_string(l.start) + " -> " + std::to_string(l.end) + " <" +
                   std::to_string(l.period) + ">");
      ++lines;
      ASSERT_GE(l.start, 1);
      ASSERT_LE(l.end, static_cast<int>(seq.size()));
      EXPECT_EQ(l.size, l.end - l.start + 1);
      EXPECT_EQ(l.letters, seq.substr(static_cast<size_t>(l.start - 1), static_cast<size_t>(l.size)));
      EXPECT_GE(l.period, b.minperiod);
      EXPECT_LE(l.period, b.maxperiod);
      EXPECT_GE(l.size, b.minsize);
      EXPECT_LE(l.size, b.maxsize);
      float exponent = static_cast<float>(l.size) / static_cast<float>(l.period);
      EXPECT_GE(exponent, b.minexponent);
      char shown[32], expected[32];
      std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(l.exponent));
      std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(exponent));
      EXPECT_STREQ(shown, expected);
      int e = CountErrors(seq, l.start - 1, l.end, l.period);
      float rate = static_cast<float>(e) / static_cast<float>(l.size - l.period);
      std::snprintf(shown, sizeof shown, "%.3f", static_cast<double>(l.rate));
      std::snprintf(expected, sizeof expected, "%.3f", static_cast<double>(rate));
      EXPECT_STREQ(shown, expected);
      if (i > 0) {
        const Listed &p = w[i - 1];
        EXPECT_TRUE(p.start < l.start || (p.start == l.start && p.period <= l.period))
            << "listed by start, then period";
      }
    }
  }
  EXPECT_GT(lines, 0) << "planted repeats give at least one line";
  // An exact repetition within the period bounds is listed, on its own with
  // rate 0.000 or inside an approximate run of the same period. (Size and
  // exponent bounds apply to the run that absorbed it, so they are left out.)
  if (windows.size() != 1 || b.minsize > 1 || b.maxsize < (1 << 30) || b.minexponent > 1.0f) return;
  for (const Run &x : ExactRuns(seq)) {
    int size = x.end - x.start + 1;
    if (size - x.period < 9 || x.period < b.minperiod || x.period > b.maxperiod) continue;
    bool covered = false;
    for (const Listed &l : windows[0])
      covered |= l.period == x.period && l.start <= x.start && l.end >= x.end;
    EXPECT_TRUE(covered) << "exact run " << x.start << " -> " << x.end << " <" << x.period << ">";
  }
}

TEST(ApproximateListing, LinesMatchTheirLettersAndBounds) {
  std::mt19937 rng(20261223);
  for (int round = 0; round < 12; ++round) {
    std::string seq = Planted(rng, 4 + round % 4);
    Bounds b;
    if (round % 3 == 1) {
      b.minperiod = 2 + static_cast<int>(rng() % 5);
      b.maxperiod = b.minperiod + 20 + static_cast<int>(rng() % 100);
    }
    if (round % 4 == 2) {
      b.minsize = 20;
      b.maxsize = 600;
      b.minexponent = 2.5f;
    }
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("round " + std::to_string(round) + " resolution " + std::to_string(k));
      CheckListing(seq, k, b, {});
      if (round % 2 == 0 && k <= 2) CheckListing(seq, k, b, {"-win", "400"});
    }
  }
}

}  // namespace
