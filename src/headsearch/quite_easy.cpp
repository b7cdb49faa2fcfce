// Searches around the known mismatch pair r_0 - p, for a first stage whose
// left side matches all the way down to minRepBnd.
#include "common/level.h"
#include "common/repnode.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"
#include "headsearch/state.h"

// Right side bounded: new split point B = r_0, right side first.
void QuiteEasyFindAllHeadGDR() {
  const int p = Period;
  const int B = prfEnd;
  minSufBgn = B;
  if (!StartSplitPoint(B)) return;
  if (lastSufBgn == minSufBgn) {
    // Nothing between the known pair and B: all k errors lie on the right.
    lastPrfEnd = subRepEnd[0];
    if (!RightSteps(maxNumErr)) return;
    NewFirstTypeRepeat(B - p, prfEnd);
    return;
  }
  if (!RightErrorLoop()) return QuiteEasyFindRightHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  WalkSplits(1, LeftBound::Known);
}

void QuiteEasyFindRightHeadGDR() { WalkSplits(numPrfErr, LeftBound::Known); }

// Right side free: new split point at the head, left side first.
void QuiteEasyFreeFindAllHeadGDR() {
  const int p = Period;
  const int h = curHeadPstn;
  minSufBgn = prfEnd;
  subSufBgn = subRepBgn;
  RightScan(&lastPrfEnd, h + 1);
  if (prfEnd >= maxRepBnd) return;
  LeftScanWith(subSufBgn, h);
  if (*subSufBgn == minSufBgn) {
    if (!RightSteps(maxNumErr)) return;
    if (prfEnd - p > minSufBgn) NewFirstTypeRepeat(minSufBgn - p, prfEnd);
    return;
  }
  if (!LeftErrorLoop(LeftBound::Known)) return QuiteEasyFreeFindRightHeadGDR();
  if (sufBgn + p < lastPrfEnd) NewFirstTypeRepeat(sufBgn, prfEnd);
  WalkRightSplits(1);
}

// The left error loop met the known pair: the split that has it as left
// bound, then the splits with fewer left errors.
void QuiteEasyFreeFindRightHeadGDR() {
  const int n = numSufErr;
  if (!RightSteps(n - 1)) return;
  if (minSufBgn < lastPrfEnd) NewFirstTypeRepeat(minSufBgn - Period, prfEnd);
  WalkRightSplits(n);
}
