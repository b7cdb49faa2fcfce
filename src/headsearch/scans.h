// Scans, steps, split walks and the sliding window that the head searches
// share.  All of them work on seq_working_copy with p = Period and
// k = maxNumErr, and stop on the zero bytes around the window.
#pragma once

#include "common/level.h"
#include "common/repnode.h"
#include "headsearch/headsearch.h"
#include "headsearch/pairs.h"

// What ends a walk to the left.
enum class LeftBound {
  None,   // nothing but the window start
  Area,   // a left mismatch pair at or below minRepBnd
  Known,  // the known mismatch pair (lastSufBgn == minSufBgn), after its split
};

// Left scan from pair x0: sufBgn ends on the highest mismatch pair at or
// below x0, *e on sufBgn + p.
void LeftScanWith(int *e, int x0);
// Left step to the next mismatch pair below sufBgn; false, without a step,
// once sufBgn has reached pair 0 (the window start is the left bound).
bool LeftStepWith(int *e);
// The same with lastSufBgn as the partner of sufBgn.
void LeftScan(int x0);
bool LeftStep();
// Right scan from pair x0: prfEnd ends on the right element r of the lowest
// mismatch pair at or above x0, *e on r - p.
void RightScan(int *e, int x0);
void RightStep(int *e);
// `count` right steps with prfEnd and lastPrfEnd; false as soon as one
// reaches maxRepBnd.
bool RightSteps(int count);

// Split point c: cursor at entry 0, right scan from pair c + 1 (r_0), left
// scan from pair c (l_0).  False when r_0 reaches maxRepBnd.
bool StartSplitPoint(int c);
// Collects r_1..r_k in the entries after the cursor.  False when right step j
// reaches maxRepBnd; numPrfErr is then k - j + 1.
bool RightErrorLoop();
// Records (L, R) when it is at least two periods long.
void RecordIfLong(int L, int R);
// Split walk of a split point whose r_0..r_k are in entries 0..k (cursor at
// entry k - first + 1): left steps 1..first-1 without records, then the
// splits first..k, each recorded when long enough.
void WalkSplits(int first, LeftBound bound);

// The walk of one period, kept in locals: the pair cursors of the current
// split point, its left mismatch pair l_i and its right mismatch pairs
// r_0 - p .. r_k - p in subRepEnd.  It leaves the shared scan state above
// alone: that state serves the searches around a known mismatch pair and
// the one-sided searches that collect the left side first.
struct SplitWalk {
  const char *s = seq_working_copy;
  int p = Period, k = maxNumErr, h = curHeadPstn, lo = minRepBnd, hi = maxRepBnd;
  int *ent = subRepEnd;
  UpPairs up{s, p};
  DownPairs down{s, p};
  int left = 0;   // l_i
  int right = 0;  // r_j - p, the right pair found last

  // Split point c: r_0 and l_0; false when r_0 reaches maxRepBnd.
  bool Start(int c) {
    right = ent[0] = up.From(c + 1);
    if (right + p >= hi) return false;
    left = down.From(c);
    return true;
  }
  // r_1..r_k; false, with j the first one that reaches maxRepBnd, when one
  // does.
  bool ErrorLoop(int &j) {
    for (j = 1; j <= k; ++j) {
      right = ent[j] = up.After(right);
      if (right + p >= hi) return false;
    }
    return true;
  }
  // Split point c records nothing (see QuietSplitAt).
  bool Quiet(int c) const { return QuietSplit(s, c, p, k); }
  // Split 0, recorded when it is at least two periods long.
  void RecordIfLong() {
    if (right + p - left > 2 * p) NewFirstTypeRepeat(left, right + p);
  }
  // The splits first..k, r_(k - first + 1) - p being the entry before `e`:
  // left steps 1..first-1 without records, then split i with l_i and
  // r_(k-i), recorded when long enough.  The window start ends the walk, and
  // so does, with LeftBound::Area, a left pair at or below minRepBnd.
  void Splits(int first, const int *e, LeftBound bound) {
    const bool area = bound == LeftBound::Area;
    for (int i = 1; i < first; ++i) {
      if (left <= 0) return;
      left = down.Before(left);
      if (area && left <= lo) return;
    }
    for (int i = first; i <= k; ++i) {
      if (left <= 0) return;
      left = down.Before(left);
      const int R = *--e + p;
      if (R - left > 2 * p) {
        if (area && left <= lo) return;
        NewFirstTypeRepeat(left, R);
      }
    }
  }
  // Sliding window over the right side of a split point whose r_k reached
  // maxPrfEnd: windows (r_m - p, r_(k+1+m)) while r_m - p <= last, or,
  // toHead, up to the window whose left pair is the head.
  void Slide(bool toHead, int last) {
    for (int m = 0; m <= k && ent[m] <= last; ++m) {
      right = up.After(right);
      const int R = right + p;
      if (R - ent[m] > 2 * p) {
        if (R >= hi) return;
        NewFirstTypeRepeat(ent[m], R);
      }
      if (toHead && ent[m] == h) return;
    }
  }
};


// Calls `member` for every period from Period up to min(bound, maxPer).
// Inline, so that a member defined beside its caller is inlined into the loop.
inline void RunStage(void (*member)(), int bound) {
  const int last = bound < maxPer ? bound : maxPer;
  for (; Period <= last; ++Period) member();
}

// The same, leaving out the periods p for which quiet(p) tells that the
// member would record nothing; what else a member sets (maxPrfEnd,
// actHeadPstn) every member sets again before it reads it.
template <class Quiet>
[[gnu::always_inline]] inline void RunStage(void (*member)(), int bound, Quiet quiet) {
  const int last = bound < maxPer ? bound : maxPer;
  int p = Period;
  for (; p <= last; ++p) {
    if (quiet(p)) continue;
    Period = p;
    member();
  }
  if (p > Period) Period = p;
}

// Left-first searches: collects l_1..l_k after the cursor subSufBgn.  False
// when left step i meets the bound; numSufErr is then k - i + 1.
bool LeftErrorLoop(LeftBound bound);
// Splits (l_(k-j), r_j) for j = first..k, from entries k - first .. 0.
void WalkRightSplits(int first);
