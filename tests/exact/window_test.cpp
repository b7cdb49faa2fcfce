// The exact search over overlapping windows, framed as the window driver of a
// command-line sequence frames them: each repetition of the whole sequence is
// listed once, by the window whose first half holds its first letter, and the
// warning on repetitions beyond the window comes exactly when one is dropped.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "exact_support.h"

namespace {

using namespace exact_test;

struct Window {
  int ws, len;  // 0-based start, length
  bool last;
};

std::vector<Window> Windows(int n, int s) {
  std::vector<Window> w;
  int ws = 0;
  while (n - ws > 2 * s) {
    w.push_back({ws, 2 * s, false});
    ws += s;
  }
  w.push_back({ws, n - ws, true});
  return w;
}

int WindowMaxPer(const Window &w, int s, const Bounds &b) {
  int h = w.last ? w.len / 2 : s / 2;
  return h < b.maxperiod ? h : b.maxperiod;
}

struct Listing {
  std::vector<Rep> reps;     // whole-sequence positions
  std::vector<int> warning;  // tooBigReps of each window
};

// Runs every window of `word` with half-size `s` through the exact search.
Listing ListWindows(const std::string &word, int s, const Bounds &b) {
  SetBounds(b);
  step = s;
  const int n = static_cast<int>(word.size());
  std::vector<char> buf(word.size() + 3, 0);
  std::copy(word.begin(), word.end(), buf.begin() + 2);
  char *seq = buf.data() + 2;
  Listing out;
  Capture cap;
  prevLetterCheck = 0;
  for (const Window &w : Windows(n, s)) {
    char *win = seq + w.ws;
    win[-1] = win[-2] = 0;
    nextLetterCheck = static_cast<unsigned char>(win[w.len]);
    win[w.len] = 0;
    nrRep = 0;
    tooBigReps = 0;
    LastWindow = w.last;
    start_pstn = w.ws;
    if (w.len >= 2 * minperiod) maxreps(win, w.len);
    out.warning.push_back(tooBigReps);
    win[w.len] = static_cast<char>(nextLetterCheck);
    if (!w.last) prevLetterCheck = static_cast<unsigned char>(win[s - 1]);
  }
  out.reps = cap.Reps();
  step = -1;
  return out;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// What the windows must list and warn about, from the maximal repetitions of
// the whole sequence and of each window.
Listing Expected(const std::string &word, int s, const Bounds &b) {
  const int n = static_cast<int>(word.size());
  std::vector<Window> wins = Windows(n, s);
  Listing want;
  for (const Rep &r : BruteRuns(word)) {
    for (const Window &w : wins) {
      bool owns = r.start > w.ws && (w.last || r.start <= w.ws + s);
      if (!owns) continue;
      if (w.len >= 2 * b.minperiod && r.end <= w.ws + w.len && WithinBounds(r, b, WindowMaxPer(w, s, b)))
        want.reps.push_back(r);
      break;
    }
  }
  for (const Window &w : wins) {
    int warn = 0;
    if (!w.last && w.len >= 2 * b.minperiod) {
      for (const Rep &r : BruteRuns(word.substr(w.ws, w.len))) {
        int len = r.end - r.start + 1;
        if (r.start > s || r.end != w.len) continue;
        // the period the window records the run with
        int p = r.period;
        while (p < b.minperiod) p += r.period;
        if (p > WindowMaxPer(w, s, b) || 2 * p > len || (len - p < 9 && !b.allowsmall)) continue;
        bool left = r.start == 1 && w.ws > 0 && Lower(word[w.ws - 1]) == Lower(word[w.ws - 1 + p]);
        bool right = Lower(word[w.ws + w.len]) == Lower(word[w.ws + w.len - p]);
        if (!left && right) warn = 1;
      }
    }
    want.warning.push_back(warn);
  }
  return want;
}

// Soft-masked form: stretches of the word turned to capitals.
std::string MaskStretches(WordMaker &make, const std::string &word) {
  std::string t(word);
  for (size_t i = 0; i < t.size();) {
    size_t len = static_cast<size_t>(make.Uniform(1, 40));
    if (make.Uniform(0, 1))
      for (size_t j = i; j < i + len && j < t.size(); ++j)
        t[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[j])));
    i += len;
  }
  return t;
}

TEST(Windows, EachRepetitionListedOnceByItsWindowWithTheWarningWhenDropped) {
  WordMaker make(31);
  int warned = 0;
  for (int round = 0; round < 1500; ++round) {
    int n = make.Uniform(10, 260);
    std::string word = make.Any(n);
    if (round % 3 == 0) word = MaskStretches(make, word);
    int s = make.Uniform(2, 60);
    Bounds b = make.RandomBounds(n);
    if (make.Uniform(0, 1)) b.minperiod = 1;
    Listing got = ListWindows(word, s, b);
    Listing want = Expected(word, s, b);
    ASSERT_EQ(got.reps, want.reps) << word << " win " << s << " minp=" << b.minperiod
                                   << " maxp=" << b.maxperiod << " small=" << b.allowsmall;
    ASSERT_EQ(got.warning, want.warning) << word << " win " << s << " minp=" << b.minperiod
                                         << " maxp=" << b.maxperiod << " small=" << b.allowsmall;
    for (int w : got.warning) warned += w;
  }
  EXPECT_GT(warned, 100);
}

// A soft-masked sequence lists the same repetitions as its one-case form,
// also where a window's case differs from the letter before or after it.
TEST(Windows, CaseOfTheNeighbouringWindowDoesNotMatter) {
  Bounds b;
  b.maxperiod = 20;
  b.allowsmall = 1;
  auto upperFrom = [](std::string w, int from) {
    for (size_t i = static_cast<size_t>(from - 1); i < w.size(); ++i)
      w[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[i])));
    return w;
  };
  // aaaaaaaa at 8..15 lies in the first window; the second starts inside
  // it, where capitals follow, and must not list its tail 11..15.
  std::string a = "gtcagtc" + std::string(8, 'a') + "cgtgcatgtcacgatcgtagctgca";
  // a run at 5..24 goes on past the first window into capitals: not listed.
  std::string c = "gtcg" + std::string(20, 'a') + "cgtgcatgtcacgatc";
  struct Case {
    std::string plain, masked;
    Rep run;
    bool listed;
  } cases[] = {{a, upperFrom(a, 11), {8, 15, 1, {}}, true}, {c, upperFrom(c, 21), {5, 24, 1, {}}, false}};
  for (const Case &k : cases) {
    Listing one = ListWindows(k.plain, 10, b), mixed = ListWindows(k.masked, 10, b);
    Listing want = Expected(k.plain, 10, b);
    EXPECT_EQ(one.reps, want.reps);
    EXPECT_EQ(mixed.reps, want.reps) << k.masked;
    EXPECT_EQ(mixed.warning, want.warning) << k.masked;
    int starts = 0;
    for (const Rep &r : mixed.reps) starts += r.start >= k.run.start && r.end == k.run.end && r.period == 1;
    EXPECT_EQ(starts, k.listed ? 1 : 0) << k.masked;
  }
}

}  // namespace
