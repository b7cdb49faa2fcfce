#include "headsearch/scans.h"

#include "approximate/global_head.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "exact/maxreps.h"
#include "headsearch/headsearch.h"

void LeftScanWith(int *e, int x0) {
  const char *s = seq_working_copy;
  sufBgn = x0;
  *e = x0 + Period;
  while (s[sufBgn] == s[*e]) {
    --sufBgn;
    --*e;
  }
}

bool LeftStepWith(int *e) {
  const char *s = seq_working_copy;
  if (sufBgn <= 0) return false;
  do {
    --sufBgn;
    --*e;
  } while (s[sufBgn] == s[*e]);
  return true;
}

void LeftScan(int x0) { LeftScanWith(&lastSufBgn, x0); }

bool LeftStep() { return LeftStepWith(&lastSufBgn); }

void RightScan(int *e, int x0) {
  const char *s = seq_working_copy;
  *e = x0;
  prfEnd = x0 + Period;
  while (s[prfEnd] == s[*e]) {
    ++prfEnd;
    ++*e;
  }
}

void RightStep(int *e) {
  const char *s = seq_working_copy;
  do {
    ++prfEnd;
    ++*e;
  } while (s[prfEnd] == s[*e]);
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
