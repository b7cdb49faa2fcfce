// The three dispatchers and the first-stage members of the local head search.
#include "approximate/global_head.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "exact/maxreps.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

int sufBgn = 0;
int lastSufBgn = 0;
int prfEnd = 0;
int lastPrfEnd = 0;
int *subPrfEnd = nullptr;
int *subSufBgn = nullptr;
int maxPrfEnd = 0;
int minSufBgn = 0;
int numPrfErr = 0;
int numSufErr = 0;

namespace {

// Calls `member` for every period from Period up to min(bound, maxPer).
void RunStage(void (*member)(), int bound) {
  const int last = bound < maxPer ? bound : maxPer;
  for (; Period <= last; ++Period) member();
}

}  // namespace

void FindHeadGDR1() {
  RunStage(FreeFindAllHeadGDR, hlfPrvDist);
  if (hlfNxtDist <= prevDist) {
    RunStage(RightFreeFindAllHeadGDR, hlfNxtDist);
    RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3);
  } else {
    RunStage(RightFreeFindAllHeadGDR, prevDist);
    RunStage(FindOnlyRightHeadGDR, hlfNxtDist);
  }
  RunStage(BriefFindAllHeadGDR, curMaxPer);
}

void FindHeadGDR2() {
  RunStage(FreeFindAllHeadGDR, hlfNxtDist);
  if (hlfPrvDist <= nextDist) {
    RunStage(LeftFreeFindAllHeadGDR, hlfPrvDist);
    RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3);
  } else {
    RunStage(LeftFreeFindAllHeadGDR, nextDist);
    RunStage(FindOnlyLeftHeadGDR, hlfPrvDist);
  }
  RunStage(BriefFindAllHeadGDR, curMaxPer);
}

void FindHeadGDR3() {
  RunStage(FreeFindAllHeadGDR, hlfPrvDist);
  RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3);
  RunStage(BriefFindAllHeadGDR, curMaxPer);
}

// Both sides bounded: the split point lies p above minRepBnd + 1, and the
// second split point of the Hard continuation p above it.
void FindAllHeadGDR() {
  const int p = Period;
  maxPrfEnd = maxRepBnd - 1 - p;
  const int c = minRepBnd + 1 + p;
  actHeadPstn = c + p;
  if (!StartSplitPoint(c)) return;
  if (sufBgn <= minRepBnd) {
    if (prfEnd < maxPrfEnd) QuiteEasyFindAllHeadGDR();
    return;
  }
  if (!RightErrorLoop()) return EasyFindAllHeadGDR();
  if (prfEnd < maxPrfEnd) return HardFindAllHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  FastFindAllHeadGDR();
}

// Left side free: the split point is just before the head.
void LeftFreeFindAllHeadGDR() {
  const int p = Period;
  maxPrfEnd = maxRepBnd - 1 - p;
  if (!StartSplitPoint(curHeadPstn - p - 1)) return;
  if (sufBgn <= minRepBnd) {
    if (prfEnd < maxPrfEnd) QuiteEasyFindAllHeadGDR();
    return;
  }
  if (!RightErrorLoop()) return EasyFindAllHeadGDR();
  if (prfEnd < maxPrfEnd) return HardFindAllHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  FastFindAllHeadGDR();
}

// Right side free: the continuations slide their window up to the head.
void RightFreeFindAllHeadGDR() {
  const int p = Period;
  maxPrfEnd = curHeadPstn + p;
  if (!StartSplitPoint(minRepBnd + 1 + p)) return;
  if (sufBgn <= minRepBnd) {
    if (prfEnd <= maxPrfEnd) QuiteEasyFreeFindAllHeadGDR();
    return;
  }
  if (!RightErrorLoop()) return EasyFindAllHeadGDR();
  if (prfEnd < maxPrfEnd) return HardFindAllHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  FastFreeFindAllHeadGDR();
}

// Both sides free; split 0 always spans two periods (l_0 <= h - p - 1,
// r_k >= h + p).
void FreeFindAllHeadGDR() {
  const int p = Period;
  maxPrfEnd = curHeadPstn + p;
  if (!StartSplitPoint(curHeadPstn - p - 1)) return;
  if (sufBgn <= minRepBnd) {
    if (prfEnd <= maxPrfEnd) QuiteEasyFreeFindAllHeadGDR();
    return;
  }
  if (!RightErrorLoop()) return EasyFindAllHeadGDR();
  if (prfEnd < maxPrfEnd) return HardFindAllHeadGDR();
  NewFirstTypeRepeat(sufBgn, prfEnd);
  FastFreeFindAllHeadGDR();
}

// The largest periods: only the splits of the bounded split point.
void BriefFindAllHeadGDR() {
  if (!StartSplitPoint(minRepBnd + 1 + Period)) return;
  if (sufBgn <= minRepBnd) return;
  if (!RightErrorLoop()) return EasyFindAllHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  WalkSplits(1, LeftBound::Area);
}
