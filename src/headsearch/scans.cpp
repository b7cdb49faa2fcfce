#include "headsearch/scans.h"

#include "common/level.h"
#include "common/repnode.h"
#include "common/compare.h"
#include "common/known_runs.h"
#include "common/window.h"
#include "headsearch/headsearch.h"
#include "headsearch/pairs.h"
#include "headsearch/state.h"

// The rest of MatchUp past t agreeing letters: eight letters at a time, or,
// past a first agreeing word, through the remembered runs of the stage,
// where the zero after the window ends every agreement.
int MatchUpFrom(const char *s, int a, int b, int t) {
  const int last = lenWrd + 1;  // index of the zero after the window
  KnownRuns *st = stageKnownRuns;
  if (t == 8 && st != nullptr && st->Letters() == s && a >= 1 && st->Length() == lenWrd)
    return st->NextDiffering(b + 8, last + 1, b - a) - b;
  // Read up to the zero at b + t == last, which differs from the letter at
  // a + t: the agreement ends there at the latest.
  return AgreeUp(s + a, s + b, t, last + 1 - b);
}

// The rest of MatchDown past t agreeing letters; the zero before the window
// ends every agreement.
int MatchDownFrom(const char *s, int a, int b, int t) {
  KnownRuns *st = stageKnownRuns;
  if (t == 8 && st != nullptr && st->Letters() == s && a >= 8 && b <= lenWrd + 1 && st->Length() == lenWrd)
    return b - st->PrevDiffering(b - 8, b - a - 1, b - a);
  // Read down to the zero at a - t == -1 at the most.
  return AgreeDown(s + a, s + b, t, a + 2);
}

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

// The loops below keep their walk in locals and a pair cursor, and leave the
// shared state as the steps one by one would have left it.
bool RightSteps(int count) {
  const int hi = maxRepBnd;
  int y = lastPrfEnd;
  const int q = prfEnd - y;
  UpPairs up(seq_working_copy, q);
  bool inside = true;
  for (int i = 0; i < count; ++i) {
    y = up.After(y);
    if (y + q >= hi) {
      inside = false;
      break;
    }
  }
  lastPrfEnd = y;
  prfEnd = y + q;
  return inside;
}

bool StartSplitPoint(int c) {
  subPrfEnd = subRepEnd;
  RightScan(subPrfEnd, c + 1);
  if (prfEnd >= maxRepBnd) return false;
  LeftScan(c);
  return true;
}

bool RightErrorLoop() {
  const int hi = maxRepBnd;
  int *e = subPrfEnd;
  int y = *e;
  const int q = prfEnd - y;
  UpPairs up(seq_working_copy, q);
  int n = maxNumErr;
  for (; n > 0; --n) {
    y = up.After(y);
    *++e = y;
    if (y + q >= hi) break;
  }
  subPrfEnd = e;
  prfEnd = y + q;
  numPrfErr = n;
  return n == 0;
}

void RecordIfLong(int L, int R) {
  if (R - L > 2 * Period) NewFirstTypeRepeat(L, R);
}

void WalkSplits(int first, LeftBound bound) {
  const int p = Period, k = maxNumErr, lo = minRepBnd, known = minSufBgn;
  int a = sufBgn;
  const int q = lastSufBgn - a;
  int *e = subPrfEnd;
  int n = 1;
  DownPairs down(seq_working_copy, q);
  // A left step; false, without a step, at the window start.
  auto step = [&] {
    if (a <= 0) return false;
    a = down.Before(a);
    return true;
  };
  auto atBound = [&] {
    if (bound == LeftBound::Area) return a <= lo;
    if (bound == LeftBound::Known) return a + q == known;
    return false;
  };
  auto leave = [&] {
    sufBgn = a;
    lastSufBgn = a + q;
    subPrfEnd = e;
    numSufErr = n;
  };
  for (; n < first; ++n)
    if (!step() || atBound()) return leave();
  for (n = first; n <= k; ++n) {
    if (!step()) break;
    const int R = *--e + p;
    if (R - a > 2 * p) {
      if (bound == LeftBound::Area && a <= lo) break;
      leave();
      NewFirstTypeRepeat(a, R);
      if (bound == LeftBound::Known && a + q == known) return;
    }
  }
  leave();
}

bool LeftErrorLoop(LeftBound bound) {
  const int lo = minRepBnd, known = minSufBgn;
  int *e = subSufBgn;
  int a = sufBgn;
  const int q = *e - a;
  DownPairs down(seq_working_copy, q);
  int n = maxNumErr;
  for (; n > 0; --n) {
    e[1] = e[0];
    ++e;
    if (a <= 0) break;
    a = down.Before(a);
    *e = a + q;
    if (bound == LeftBound::Area && a <= lo) break;
    if (bound == LeftBound::Known && a + q == known) break;
  }
  subSufBgn = e;
  sufBgn = a;
  numSufErr = n;
  return n == 0;
}

void WalkRightSplits(int first) {
  const int p = Period, k = maxNumErr, hi = maxRepBnd;
  int y = lastPrfEnd;
  const int q = prfEnd - y;
  int *e = subSufBgn;
  int n = first;
  UpPairs up(seq_working_copy, q);
  auto leave = [&] {
    lastPrfEnd = y;
    prfEnd = y + q;
    subSufBgn = e;
    numPrfErr = n;
  };
  for (; n <= k; ++n) {
    y = up.After(y);
    const int L = *--e - p;
    if (L + p < y) {
      if (y + q >= hi) return leave();
      leave();
      NewFirstTypeRepeat(L, y + q);
    }
  }
  leave();
}
