// Test windows for the head searches: a window laid out from a picture of
// its mismatch pairs, random windows, the per-level state the searches read,
// the records they leave, and a brute-force list of repetitions.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "common/repnode.h"
#include "common/window.h"

namespace testwin {

// (period, initPstn, endPstn) of one recorded repetition.
using Rec = std::tuple<int, int, int>;

// A window in its own buffer of exactly n + 3 bytes, so that a read beyond
// the zero bytes at -1, 0 and n + 1 leaves the allocation.
struct Window {
  std::unique_ptr<char[]> buf;
  int n = 0;
  char *s() const { return buf.get() + 1; }
};

inline Window MakeWindow(const std::string &letters) {
  Window w;
  w.n = static_cast<int>(letters.size());
  w.buf.reset(new char[w.n + 3]());
  std::copy(letters.begin(), letters.end(), w.buf.get() + 2);
  return w;
}

// Letters of a window of period p whose pairs (x, x + p) are mismatch pairs
// exactly where picture[x - 1] is 'x'; the window has p + picture.size()
// letters.  The first p letters cycle through a, c, g, t; a mismatch takes
// the letter after the one p before it.
inline std::string Layout(int p, const std::string &picture) {
  static const char kAlpha[] = "acgt";
  std::string s;
  for (int i = 0; i < p; ++i) s += kAlpha[i % 4];
  for (size_t x = 1; x <= picture.size(); ++x) {
    char prev = s[x - 1];
    int code = static_cast<int>(std::string("acgt").find(prev));
    s += picture[x - 1] == 'x' ? kAlpha[(code + 1) % 4] : prev;
  }
  return s;
}

// Picture of n - p pairs with mismatch pairs at the given positions.
inline std::string Pairs(int n, int p, const std::vector<int> &mismatches) {
  std::string pic(n - p, '.');
  for (int x : mismatches) pic[x - 1] = 'x';
  return pic;
}

// Random letters over the first `alpha` codes, or a random unit of length
// `unit` repeated with about one letter in `noise` changed.
inline std::string RandomLetters(std::mt19937 &rng, int n, int alpha) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "acgt"[rng() % alpha];
  return s;
}

inline std::string PlantedLetters(std::mt19937 &rng, int n, int unit, int noise) {
  std::string u = RandomLetters(rng, unit, 4);
  std::string s;
  for (int i = 0; i < n; ++i) {
    char c = u[i % unit];
    if (rng() % noise == 0) c = "acgt"[rng() % 4];
    s += c;
  }
  return s;
}

// Publishes the window and the state of level k; presortLists and the
// scratch are allocated as the block scan does.
inline void BeginLevel(const Window &w, int k, int minp, int maxp) {
  seq_working_copy = w.s();
  lenWrd = w.n;
  maxNumErr = k;
  maxNumErr2 = k + 2;
  minPer = minp;
  maxPer = maxp;
  subRepEnd = static_cast<int *>(std::calloc(k + 1, sizeof(int)));
  subRepBgn = subRepEnd;
  presortLists = NewListArray(w.n + 2);
}

// Takes every record out of presortLists (checking that each sits in the
// list of its end position), sorted.
inline std::vector<Rec> TakeRecords() {
  std::vector<Rec> out;
  for (int e = 0; e <= lenWrd + 1; ++e) {
    for (RepNode *r = presortLists[e]; r != nullptr; r = r->next)
      out.emplace_back(r->endPstn == e ? r->period : -1, r->initPstn, r->endPstn);
    FreeRepList(presortLists[e]);
    presortLists[e] = nullptr;
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline void EndLevel() {
  std::free(presortLists);
  presortLists = nullptr;
  std::free(subRepEnd);
  subRepEnd = subRepBgn = nullptr;
}

// Sets the area of a head as the block scan does and the period to search.
inline void SetHead(int minBnd, int head, int maxBnd, int p) {
  minRepBnd = minBnd;
  curHeadPstn = actHeadPstn = head;
  maxRepBnd = maxBnd;
  prevDist = head - minBnd - 2;
  nextDist = maxBnd - head - 2;
  hlfPrvDist = prevDist / 2;
  hlfNxtDist = nextDist / 2;
  curMaxPer = (maxBnd - minBnd - 3) / 2;
  Period = p;
}

// Pair x of period p is a mismatch pair; pair 0 and pair n + 1 - p always are.
inline bool Mismatch(const char *s, int x, int p) { return s[x] != s[x + p]; }

// Mismatch pairs strictly between L and R - p.
inline int Errors(const char *s, int L, int R, int p) {
  int e = 0;
  for (int x = L + 1; x < R - p; ++x) e += Mismatch(s, x, p);
  return e;
}

// Every repetition (L, R) of period p with exactly k errors, bounded by
// mismatch pairs and at least 2p long, by brute force.
inline std::vector<Rec> AllRepeats(const char *s, int n, int p, int k) {
  std::vector<Rec> out;
  for (int L = 0; L + p <= n; ++L) {
    if (!Mismatch(s, L, p)) continue;
    int e = 0;
    for (int x = L + 1; x + p <= n + 1; ++x) {
      if (!Mismatch(s, x, p)) continue;
      if (e == k) {
        if (x + p - L > 2 * p) out.emplace_back(p, L, x + p);
        break;
      }
      ++e;
    }
  }
  return out;
}

}  // namespace testwin
