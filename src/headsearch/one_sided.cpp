// Members for periods longer than the room on one side of the head.
#include "common/level.h"
#include "common/repnode.h"
#include "headsearch/continuations.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"
#include "headsearch/state.h"

// Right side shorter than a period: split point just before the head, then
// the split walk only.
void FindOnlyLeftHeadGDR() {
  SplitWalk w;
  if (!w.Start(w.h - w.p - 1)) return;
  if (w.left <= w.lo) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllHeadGDR(w, j);
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::Area);
}

// Left side shorter than a period: split point at the head pair, the k + 1
// left mismatch pairs first, then the splits to the right.
void FindOnlyRightHeadGDR() {
  const int p = Period;
  const int h = curHeadPstn;
  subSufBgn = subRepBgn;
  LeftScanWith(subSufBgn, h);
  if (sufBgn <= minRepBnd) return;
  RightScan(&lastPrfEnd, h + 1);
  if (prfEnd >= maxRepBnd) return;
  if (!LeftErrorLoop(LeftBound::Area)) return EasyFindOnlyRightHeadGDR();
  if (sufBgn + p < lastPrfEnd) NewFirstTypeRepeat(sufBgn, prfEnd);
  WalkRightSplits(1);
}

// The left error loop reached minRepBnd: only the splits with fewer left
// errors remain.
void EasyFindOnlyRightHeadGDR() {
  const int n = numSufErr;
  if (!RightSteps(n - 1)) return;
  WalkRightSplits(n);
}
