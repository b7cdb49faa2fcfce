#include "exact/extension.h"
#include "common/streams.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/compare.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/fatal.h"
#include "common/params.h"
#include "common/range_search.h"
#include "exact/maxreps.h"
#include "exact/state.h"

constinit thread_local int curFacLen = 0;
constinit thread_local int prvFacLen = 0;
constinit thread_local int maxLftLen = 0;
constinit thread_local int maxLftRoot = 0;

namespace {

void NoMemoryForRepetitions() {
  EndRunNoMemoryForRepetitions(Err(), status::kNoMemoryWindow, Closing::Window);
}

int *NewExtArray(int count) {
  if (count < 1) count = 1;
  int *a = static_cast<int *>(QuarnCalloc(static_cast<size_t>(count), sizeof(int)));
  if (a == nullptr) NoMemoryForRepetitions();
  return a;
}

// The four extension arrays of the boundary search, kept from one boundary
// to the next of a window and given back after its last boundary.  An array
// only grows, by one allocation each time, to at least twice its size.
struct ExtArray {
  int *entries;
  int size;
};
constinit thread_local ExtArray extArrays[4] = {};

int *ExtArrayOf(int which, int count) {
  if (count < 1) count = 1;
  ExtArray &a = extArrays[which];
  if (count > a.size) {
    long doubled = 2L * a.size;
    int size = doubled > count ? static_cast<int>(doubled < INT32_MAX ? doubled : INT32_MAX) : count;
    QuarnFree(a.entries);
    a.entries = nullptr;
    a.size = 0;
    a.entries = static_cast<int *>(QuarnMalloc(static_cast<size_t>(size) * sizeof(int)));
    if (a.entries == nullptr) NoMemoryForRepetitions();
    a.size = size;
  }
  return a.entries;
}

// The largest m <= lim with base[(i + t) * dir] == base[(j + t) * dir] for
// every t < m.
int Agree(const char *base, int dir, int i, int j, int lim) {
  if (dir > 0) return AgreeUp(base + i, base + j, 0, lim);
  return AgreeDown(base - i, base - j, 0, lim);
}

// z[k] for 1 <= k < count: the longest common prefix of the word
// s(0..len-1) and its suffix from k, where s(i) = base[i * dir].  The usual
// Z-algorithm, stopped after entry count - 1: [l, r) is the rightmost stretch
// known to equal a prefix of the word.
void ZValues(const char *base, int len, int dir, int count, int *z) {
  z[0] = 0;
  int written = count < len ? count : len;
  if (written < 1) written = 1;
  if (count > written) std::memset(z + written, 0, static_cast<size_t>(count - written) * sizeof(int));
  int l = 0, r = 0;
  for (int k = 1; k < count && k < len; ++k) {
    int m = 0;
    if (k < r) m = r - k < z[k - l] ? r - k : z[k - l];
    m += Agree(base, dir, m, k + m, len - k - m);
    z[k] = m;
    if (k + m > r) {
      l = k;
      r = k + m;
    }
  }
}

// With the word P(i) = base[i * dir], i < bound, and the text
// T(j) = base[(j - K) * dir] that starts K = count - 1 letters before it,
// entry k is the longest common prefix of P and T from K - k.  Given the
// Z-values zp of P (entries 1..bound - 1), the scan over T is linear, as in
// Z-based matching.  Entry 0, and every entry when bound is 0, is 0.
void ExtendAgainst(const char *base, int bound, int dir, int count, const int *zp, int *ext) {
  const int K = count - 1;
  ext[0] = 0;
  if (bound <= 0 && K > 0) std::memset(ext + 1, 0, static_cast<size_t>(K) * sizeof(int));
  int l = 0, r = 0;  // T(l..r-1) equals P(0..r-l-1)
  for (int j = 0; j < K && bound > 0; ++j) {
    int m = 0;
    if (j < r) m = r - j < zp[j - l] ? r - j : zp[j - l];
    m += Agree(base, dir, m, j + m - K, bound - m);
    ext[K - j] = m;
    if (j + m > r) {
      l = j;
      r = j + m;
    }
  }
}

void ReportRecording(const char *outcome) {
  if (verbose >= 3) std::fprintf(Out(), "%s\n", outcome);
}

// The two cases of period p at the boundary b, from the extensions of the
// period: E and F to the right and left of the boundary with the root on its
// left (read only when p < maxLftRoot), G and H with the root on its right.
void TestPeriod(int b, int e, int p, int E, int F, int G, int H) {
  const char *x = seq_original;
  // The letter after u breaks period p.
  auto breaksAfter = [&] { return x[e - p] != x[e]; };
  Period = p;
  bool rootRight = p < curFacLen;
  if (p < maxLftRoot) {
    if (verbose >= 3) std::fprintf(Out(), "  Period=%d *2* :  LPt[%d]=%d, LSt[%d]=%d \n", p, p, E, p, F);
    if (E + F >= p) {
      // Either the run stops inside u and crosses the boundary (or ends at
      // the left factor's last letter without reaching its first), or it
      // reaches the end of u and the next letter breaks the period.
      bool take = E == curFacLen ? breaksAfter() : (E > 0 || p + F < prvFacLen);
      if (take) NewFirstTypeExactRepeat(b - p - F, b + E);
    }
    // The run holds the first p letters of u: case *1* would find it again.
    if (E >= p) rootRight = false;
  }
  if (rootRight) {
    if (verbose >= 3) std::fprintf(Out(), "  Period=%d *1* :  LSu[%d]=%d, LPu[%d]=%d \n", p, p, G, p, H);
    if (G + H >= p && (p + H < curFacLen || breaksAfter())) NewFirstTypeExactRepeat(b - G, b + p + H);
  }
}

#if defined(__SSE2__)
// The periods p = 1..16 at the boundary b that need a closer look, as bit
// p - 1: every period where a case may take a run (E + F >= p with
// p < maxLftRoot, G + H >= p with p < curFacLen) or an extension is left
// open, and a few more.  The four extensions are counted up to 4 letters, for
// 16 periods at a time: a lane holds one period, and the letters at the 16
// shifts of one letter of the boundary are compared in one step.  A period
// where an extension reaches 4 letters is always looked at; below that the
// counts are exact.  Reads x[b - 20 .. b + 19].
unsigned NearPeriods(const char *x, int b) {
  const __m128i ones = _mm_set1_epi8(-1);
  // Lanes of E and F: period 16 - j in lane j; of G and H: period j + 1.
  __m128i aE = ones, aF = ones, aG = ones, aH = ones;  // all letters so far agree
  __m128i E = _mm_setzero_si128(), F = E, G = E, H = E;
  for (int i = 0; i < 4; ++i) {
    const __m128i right = _mm_set1_epi8(x[b + i]);     // letter i of u
    const __m128i left = _mm_set1_epi8(x[b - 1 - i]);  // letter i before u, leftwards
    aE = _mm_and_si128(aE, _mm_cmpeq_epi8(Load16(x + b + i - 16), right));
    aF = _mm_and_si128(aF, _mm_cmpeq_epi8(Load16(x + b - 1 - i - 16), left));
    aG = _mm_and_si128(aG, _mm_cmpeq_epi8(Load16(x + b - i), left));
    aH = _mm_and_si128(aH, _mm_cmpeq_epi8(Load16(x + b + i + 1), right));
    E = _mm_sub_epi8(E, aE);
    F = _mm_sub_epi8(F, aF);
    G = _mm_sub_epi8(G, aG);
    H = _mm_sub_epi8(H, aH);
  }
  const __m128i down = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m128i up = _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The caps: curFacLen for E, maxLftLen - p for F, maxLftLen for G,
  // curFacLen - p for H (values of 4 at most are compared).
  const __m128i cur = _mm_set1_epi8(static_cast<char>(curFacLen < 64 ? curFacLen : 64));
  const __m128i lft = _mm_set1_epi8(static_cast<char>(maxLftLen < 64 ? maxLftLen : 64));
  E = _mm_min_epu8(E, cur);
  F = _mm_min_epu8(F, _mm_subs_epu8(lft, down));
  G = _mm_min_epu8(G, lft);
  H = _mm_min_epu8(H, _mm_subs_epu8(cur, up));
  const __m128i EF = _mm_add_epi8(E, F), GH = _mm_add_epi8(G, H);
  const __m128i left = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(EF, down), EF), _mm_or_si128(aE, aF));
  const __m128i right = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(GH, up), GH), _mm_or_si128(aG, aH));
  // Periods p < t, as bits p - 1.
  const auto below = [](int t) { return t > 16 ? 0xFFFFu : t < 1 ? 0u : (1u << (t - 1)) - 1; };
  return (static_cast<unsigned>(_mm_movemask_epi8(ReverseBytes16(left))) & below(maxLftRoot)) |
         (static_cast<unsigned>(_mm_movemask_epi8(right)) & below(curFacLen));
}
#endif

// The periods from p on, up to last, whose four extensions are all decided by
// one word of 8 letters each (shorter than 8, or capped at 8 or less), taken
// without the extension arrays: in a repeat-poor text nearly every period is.
// Every word read lies in the window.  Returns the first period left over.
int QuickPeriods(int b, int e, int p, int last) {
  const char *x = seq_original;
  const int cur = curFacLen, lftLen = maxLftLen, lftRoot = maxLftRoot;
  if (p > last || b < lftRoot + 8 || e + 8 > lenWrd) return p;
  // The first 8 letters of u, and the last 8 before it.
  const std::uint64_t first = Word8(x + b), before = Word8(x + b - 8);
  // A value m of up to 8 letters capped at cap is exact unless m reached 8
  // with more than 8 allowed.
  auto open = [](int m, int cap) { return m == 8 && cap > 8; };
  // Period q: false when an extension is left open.
  auto settle = [&](int q) {
    int E = 0, F = 0, G = 0, H = 0;
    if (q < lftRoot) {
      E = AgreeFromFirst(first, Word8(x + b - q));
      F = AgreeFromLast(before, Word8(x + b - 8 - q));
      if (open(E, cur) || open(F, lftLen - q)) return false;
      E = E < cur ? E : cur;
      F = F < lftLen - q ? F : lftLen - q;
    }
    if (q < cur) {
      G = AgreeFromLast(before, Word8(x + b - 8 + q));
      H = AgreeFromFirst(first, Word8(x + b + q));
      if (open(G, lftLen) || open(H, cur - q)) return false;
      G = G < lftLen ? G : lftLen;
      H = H < cur - q ? H : cur - q;
    }
    // A run needs its extensions to cover the period.
    if (E + F >= q || G + H >= q || verbose >= 3) TestPeriod(b, e, q, E, F, G, H);
    return true;
  };
#if defined(__SSE2__)
  if (verbose < 3 && p >= 1 && b >= 24 && b + 24 <= lenWrd) {
    if (p <= 16) {
      int top = last < 16 ? last : 16;
      unsigned near = NearPeriods(x, b) & ((2u << (top - 1)) - 1) & ~((1u << (p - 1)) - 1);
      for (; near != 0; near &= near - 1) {
        int q = std::countr_zero(near) + 1;
        if (!settle(q)) return q;
      }
      p = 17;
    }
    // From period 17 on, two extensions of 7 letters or less fall short of
    // the period: only a full word needs a closer look.
    for (; p <= last; ++p) {
      bool full = (p < lftRoot && (first == Word8(x + b - p) || before == Word8(x + b - 8 - p))) ||
                  (p < cur && (before == Word8(x + b - 8 + p) || first == Word8(x + b + p)));
      if (full && !settle(p)) return p;
    }
    return p;
  }
#endif
  for (; p <= last; ++p)
    if (!settle(p)) return p;
  return p;
}

// Steps shared by a pair and a pair whose right factor is longer than the text
// before it: the two cases for every period, with the periods that words of
// 8 letters do not settle taken from the four extension arrays.
void SearchBoundary(int b, int e) {
  const char *x = seq_original;
  if (verbose >= 1)
    std::fprintf(Out(), " s-factor : [prvFacLen=%d, maxLftLen=%d, maxLftRoot=%d, curFacLen=%d]\n", prvFacLen,
                maxLftLen, maxLftRoot, curFacLen);
  int top = curFacLen > maxLftRoot ? curFacLen : maxLftRoot;
  int last = maxPer < top - 1 ? maxPer : top - 1;
  int p = QuickPeriods(b, e, minperiod, last);
  if (p > last) {
    // As after every period tried.
    if (last >= minperiod) Period = last;
    return;
  }
  // LPu holds the Z-values of u and serves for LPt; LSt, taken over the whole
  // of t, holds those of t and serves for LSu.
  const int countLSt = maxLftRoot > maxLftLen ? maxLftRoot : maxLftLen;
  int *LPu = ExtArrayOf(0, curFacLen);
  int *LSt = ExtArrayOf(1, countLSt);
  int *LPt = ExtArrayOf(2, maxLftRoot);
  int *LSu = ExtArrayOf(3, curFacLen);
  ZValues(x + b, curFacLen, +1, curFacLen, LPu);
  ZValues(x + b - 1, maxLftLen, -1, countLSt, LSt);
  ExtendAgainst(x + b, curFacLen, +1, maxLftRoot, LPu, LPt);
  ExtendAgainst(x + b - 1, maxLftLen, -1, curFacLen, LSt, LSu);
  for (; p <= last; ++p) {
    bool left = p < maxLftRoot, right = p < curFacLen;
    TestPeriod(b, e, p, left ? LPt[p] : 0, left ? LSt[p] : 0, right ? LSu[p] : 0, right ? LPu[p] : 0);
  }
}

}  // namespace

void ReleaseExtArrays() {
  for (ExtArray &a : extArrays) {
    QuarnFree(a.entries);
    a = ExtArray{};
  }
}

int *computeLIx(const char *base, int len, int dir, int count) {
  int *z = NewExtArray(count);
  ZValues(base, len, dir, count, z);
  return z;
}

int *computeLOx(const char *base, int bound, int dir, int count) {
  int *zp = computeLIx(base, bound, dir, bound);
  int *ext = NewExtArray(count);
  ExtendAgainst(base, bound, dir, count, zp, ext);
  QuarnFree(zp);
  return ext;
}

void mainrepets(int a, int b, int e) {
  curFacLen = e - b;
  prvFacLen = b - a;
  maxLftRoot = e - a;
  maxLftLen = curFacLen + 2 * prvFacLen;
  if (maxLftLen > b) {
    maxLftLen = b;
    if (maxLftRoot > b) maxLftRoot = b + 1;
    if (maxLftRoot <= curFacLen) {
      startrepets(b, e);
      return;
    }
  }
  SearchBoundary(b, e);
}

void startrepets(int b, int e) { SearchBoundary(b, e); }

void ForgetExtensionArrays() {
  for (ExtArray &a : extArrays) a = ExtArray{};
}

void finalrepets(int a, int e) {
  prvFacLen = e - a;
  maxLftRoot = (prvFacLen + 1) / 2;
  if (verbose >= 1)
    std::fprintf(Out(), " final repetitions : [prvFacLen=%d, maxLftRoot=%d, curFacLen=%d]\n", prvFacLen,
                maxLftRoot, curFacLen);
  // The last boundary of the window: the arrays kept for the boundaries go
  // back first.
  ReleaseExtArrays();
  int *LSt = computeLIx(seq_original + e - 1, prvFacLen, -1, maxLftRoot);
  for (int p = minperiod; p < maxLftRoot && p <= maxPer; ++p) {
    Period = p;
    int F = LSt[p];
    if (verbose >= 3) std::fprintf(Out(), "  Period=%d *2* :  LSt[%d]=%d \n", p, p, F);
    // The run ends at the window's last letter and does not reach the first
    // letter of the last factor.
    if (F >= p && p + F < prvFacLen) NewFirstTypeExactRepeat(e - p - F, e);
  }
  QuarnFree(LSt);
}

void NewFirstTypeExactRepeat(int init, int end) {
  int p = Period;
  if ((end - init) - p < 9 && !allowsmall) return ReportRecording("");
  if (step >= 0 && init >= (LastWindow ? 2 * step : step)) return ReportRecording("");
  // A range searched ahead of the window's thread: the list and the record
  // are for the replay.
  if (capturedRecords != nullptr) [[unlikely]] return CaptureRecord(p, init, end);
  RepNode *head = presortLists[end];
  if (head != nullptr && head->initPstn == init) return ReportRecording(": *NO* ");
  RepNode *node = NewRepNode(p, init, end);
  if (node == nullptr) {
    std::fputs("The output is too big.\n", Err());
    std::fputs("Narrow period bounds.\n", Err());
    EndRun(status::kOutputTooBigExact, Closing::Window);
  }
  node->next = head;
  presortLists[end] = node;
  ReportRecording(": *OK* ");
}
