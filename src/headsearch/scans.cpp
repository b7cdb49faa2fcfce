#include "headsearch/scans.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "approximate/global_head.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "common/stretches.h"
#include "exact/maxreps.h"
#include "headsearch/headsearch.h"

namespace {

// The rest of MatchUp past t agreeing letters: eight letters at a time, or,
// past a first agreeing word, through the remembered stretches of the stage,
// where the zero after the window ends every agreement.
[[gnu::noinline]] int MatchUpFrom(const char *s, int a, int b, int t) {
  if constexpr (std::endian::native == std::endian::little) {
    const int last = lenWrd + 1;  // index of the zero after the window
    Stretches *st = stageStretches;
    if (t == 8 && st != nullptr && st->Letters() == s && a >= 1 && st->Length() == lenWrd)
      return st->NextDiffering(b + 8, last + 1, b - a) - b;
    while (b + t + 7 <= last) {
      std::uint64_t x, y;
      std::memcpy(&x, s + a + t, 8);
      std::memcpy(&y, s + b + t, 8);
      if (x != y) return t + std::countr_zero(x ^ y) / 8;
      t += 8;
    }
  }
  while (s[a + t] == s[b + t]) ++t;
  return t;
}

// Length of the agreement between the letters from a and from b upwards
// (a < b): the smallest t >= 0 with s[a + t] != s[b + t].  Eight letters are
// compared at a time while both reads stay inside the window and the zero
// after it; the first differing byte is the lowest set one of the XOR.
inline int MatchUp(const char *s, int a, int b) {
  if constexpr (std::endian::native == std::endian::little) {
    if (b + 7 <= lenWrd + 1) {
      std::uint64_t x, y;
      std::memcpy(&x, s + a, 8);
      std::memcpy(&y, s + b, 8);
      if (x != y) return std::countr_zero(x ^ y) / 8;
      return MatchUpFrom(s, a, b, 8);
    }
  }
  return MatchUpFrom(s, a, b, 0);
}

// The rest of MatchDown past t agreeing letters; the zero before the window
// ends every agreement.
[[gnu::noinline]] int MatchDownFrom(const char *s, int a, int b, int t) {
  if constexpr (std::endian::native == std::endian::little) {
    Stretches *st = stageStretches;
    if (t == 8 && st != nullptr && st->Letters() == s && a >= 8 && b <= lenWrd + 1 && st->Length() == lenWrd)
      return b - st->PrevDiffering(b - 8, b - a - 1, b - a);
    while (a - t - 7 >= -1) {
      std::uint64_t x, y;
      std::memcpy(&x, s + a - t - 7, 8);
      std::memcpy(&y, s + b - t - 7, 8);
      if (x != y) return t + std::countl_zero(x ^ y) / 8;
      t += 8;
    }
  }
  while (s[a - t] == s[b - t]) ++t;
  return t;
}

// The same downwards: the smallest t >= 0 with s[a - t] != s[b - t], the
// reads staying at or above the zero at -1.
inline int MatchDown(const char *s, int a, int b) {
  if constexpr (std::endian::native == std::endian::little) {
    if (a - 7 >= -1) {
      std::uint64_t x, y;
      std::memcpy(&x, s + a - 7, 8);
      std::memcpy(&y, s + b - 7, 8);
      if (x != y) return std::countl_zero(x ^ y) / 8;
      return MatchDownFrom(s, a, b, 8);
    }
  }
  return MatchDownFrom(s, a, b, 0);
}

}  // namespace

// The scans keep their positions in locals: the globals and the cursor
// entries are all ints, so the compiler would otherwise reload and store
// them on every letter.
void LeftScanWith(int *e, int x0) {
  const char *s = seq_working_copy;
  const int t = MatchDown(s, x0, x0 + Period);
  sufBgn = x0 - t;
  *e = x0 + Period - t;
}

bool LeftStepWith(int *e) {
  const char *s = seq_working_copy;
  const int a = sufBgn, b = *e;
  if (a <= 0) return false;
  const int t = 1 + MatchDown(s, a - 1, b - 1);
  sufBgn = a - t;
  *e = b - t;
  return true;
}

void LeftScan(int x0) { LeftScanWith(&lastSufBgn, x0); }

bool LeftStep() { return LeftStepWith(&lastSufBgn); }

void RightScan(int *e, int x0) {
  const char *s = seq_working_copy;
  const int t = MatchUp(s, x0, x0 + Period);
  prfEnd = x0 + Period + t;
  *e = x0 + t;
}

void RightStep(int *e) {
  const char *s = seq_working_copy;
  const int a = *e, b = prfEnd;
  const int t = 1 + MatchUp(s, a + 1, b + 1);
  prfEnd = b + t;
  *e = a + t;
}

bool RightSteps(int count) {
  for (int i = 0; i < count; ++i) {
    RightStep(&lastPrfEnd);
    if (prfEnd >= maxRepBnd) return false;
  }
  return true;
}

bool StartSplitPoint(int c) {
  subPrfEnd = subRepEnd;
  RightScan(subPrfEnd, c + 1);
  if (prfEnd >= maxRepBnd) return false;
  LeftScan(c);
  return true;
}

bool RightErrorLoop() {
  numPrfErr = maxNumErr;
  while (numPrfErr > 0) {
    subPrfEnd[1] = subPrfEnd[0];
    ++subPrfEnd;
    RightStep(subPrfEnd);
    if (prfEnd >= maxRepBnd) return false;
    --numPrfErr;
  }
  return true;
}

void RecordIfLong(int L, int R) {
  if (R - L > 2 * Period) NewFirstTypeRepeat(L, R);
}

namespace {

bool AtLeftBound(LeftBound bound) {
  if (bound == LeftBound::Area) return sufBgn <= minRepBnd;
  if (bound == LeftBound::Known) return lastSufBgn == minSufBgn;
  return false;
}

}  // namespace

void WalkSplits(int first, LeftBound bound) {
  const int p = Period;
  for (numSufErr = 1; numSufErr < first; ++numSufErr) {
    if (!LeftStep() || AtLeftBound(bound)) return;
  }
  for (numSufErr = first; numSufErr <= maxNumErr; ++numSufErr) {
    if (!LeftStep()) return;
    --subPrfEnd;
    const int R = *subPrfEnd + p;
    if (R - sufBgn > 2 * p) {
      if (bound == LeftBound::Area && sufBgn <= minRepBnd) return;
      NewFirstTypeRepeat(sufBgn, R);
      if (bound == LeftBound::Known && lastSufBgn == minSufBgn) return;
    }
  }
}

void SlideWindow(bool toHead) {
  const int p = Period;
  const int last = toHead ? curHeadPstn : maxPrfEnd - p - 1;
  subPrfEnd = subRepEnd;
  lastPrfEnd = subRepEnd[maxNumErr];
  // Entry k is at least `last` (r_k reached maxPrfEnd), so the loop stops by
  // entry k; with toHead it ends after the window whose entry is the head.
  for (int m = 0; m <= maxNumErr && *subPrfEnd <= last; ++m, ++subPrfEnd) {
    RightStep(&lastPrfEnd);
    if (prfEnd - *subPrfEnd > 2 * p) {
      if (prfEnd >= maxRepBnd) return;
      NewFirstTypeRepeat(*subPrfEnd, prfEnd);
    }
    if (toHead && *subPrfEnd == curHeadPstn) return;
  }
}

void HardSearch(int A, LeftBound bound) {
  RecordIfLong(sufBgn, prfEnd);
  WalkSplits(1, bound);
  if (!StartSplitPoint(A)) return;
  if (!RightErrorLoop()) return EasyFindRightHeadRuns();
  RecordIfLong(sufBgn, prfEnd);
  WalkSplits(1, LeftBound::None);
}

void RunStage(void (*member)(), int bound) {
  const int last = bound < maxPer ? bound : maxPer;
  for (; Period <= last; ++Period) member();
}

bool LeftErrorLoop(LeftBound bound) {
  numSufErr = maxNumErr;
  while (numSufErr > 0) {
    subSufBgn[1] = subSufBgn[0];
    ++subSufBgn;
    if (!LeftStepWith(subSufBgn)) return false;
    if (bound == LeftBound::Area && sufBgn <= minRepBnd) return false;
    if (bound == LeftBound::Known && *subSufBgn == minSufBgn) return false;
    --numSufErr;
  }
  return true;
}

void WalkRightSplits(int first) {
  const int p = Period;
  for (numPrfErr = first; numPrfErr <= maxNumErr; ++numPrfErr) {
    RightStep(&lastPrfEnd);
    --subSufBgn;
    const int L = *subSufBgn - p;
    if (L + p < lastPrfEnd) {
      if (prfEnd >= maxRepBnd) return;
      NewFirstTypeRepeat(L, prfEnd);
    }
  }
}
