// The three dispatchers and the first-stage members of the local head search.
#include "approximate/mainstage.h"
#include "headsearch/continuations.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

constinit thread_local int sufBgn = 0;
constinit thread_local int lastSufBgn = 0;
constinit thread_local int prfEnd = 0;
constinit thread_local int lastPrfEnd = 0;
constinit thread_local int *subPrfEnd = nullptr;
constinit thread_local int *subSufBgn = nullptr;
constinit thread_local int maxPrfEnd = 0;
constinit thread_local int minSufBgn = 0;
constinit thread_local int numPrfErr = 0;
constinit thread_local int numSufErr = 0;

namespace {

// The four full first-stage members, once the split point c and maxPrfEnd
// are set.  A free right side selects the Free continuations
// and lets the known pair of the QuiteEasy search reach maxPrfEnd itself.
// Split 0 of FreeFindAllHeadGDR always passes the length test.
void FullFirstStage(int c, bool rightFree) {
  SplitWalk w;
  if (w.QuietToHard(c, w.lo, maxPrfEnd)) return SecondSplitPoint(w, actHeadPstn);
  if (!w.Start(c)) return;
  if (w.left <= w.lo) {
    prfEnd = w.right + w.p;  // r_0, the known pair of the QuiteEasy searches
    if (rightFree && prfEnd <= maxPrfEnd) QuiteEasyFreeFindAllHeadGDR();
    if (!rightFree && prfEnd < maxPrfEnd) QuiteEasyFindAllHeadGDR();
    return;
  }
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllHeadGDR(w, j);
  if (w.right + w.p < maxPrfEnd) return HardFindAllHeadGDR(w);
  w.RecordIfLong();
  if (rightFree)
    FastFreeFindAllHeadGDR(w);
  else
    FastFindAllHeadGDR(w);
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
  const int c = minRepBnd + 1 + p;
  maxPrfEnd = maxRepBnd - 1 - p;
  actHeadPstn = c + p;
  FullFirstStage(c, false);
}

// Left side free: the split point is just before the head.
void LeftFreeFindAllHeadGDR() {
  maxPrfEnd = maxRepBnd - 1 - Period;
  FullFirstStage(curHeadPstn - Period - 1, false);
}

// Right side free: the windows of the continuation reach the head.
void RightFreeFindAllHeadGDR() {
  maxPrfEnd = curHeadPstn + Period;
  FullFirstStage(minRepBnd + 1 + Period, true);
}

void FreeFindAllHeadGDR() {
  maxPrfEnd = curHeadPstn + Period;
  FullFirstStage(curHeadPstn - Period - 1, true);
}

// The largest periods: only the splits of the bounded split point.
void BriefFindAllHeadGDR() {
  SplitWalk w;
  if (w.Quiet(w.lo + 1 + w.p)) return;
  if (!w.Start(w.lo + 1 + w.p)) return;
  if (w.left <= w.lo) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllHeadGDR(w, j);
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::Area);
}
