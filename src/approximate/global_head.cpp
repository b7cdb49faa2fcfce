// Head searches without a left bound.  The block-boundary members are the
// local members with the split point just before the head and every test
// against minRepBnd left out; a left walk ends at the window start.
#include "approximate/global_head.h"
#include "common/streams.h"

#include <cstdio>

#include "approximate/global_factors.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "common/repnode.h"
#include "common/status.h"
#include "driver/closing.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

void NewFirstTypeRepeat(int initPstn, int endPstn) {
  RepNode *node = NewRepNode(Period, initPstn, endPstn);
  if (node == nullptr) {
    std::fprintf(Out(), "The output is too big.\n");
    std::fprintf(Out(), "Narrow the Period bounds.\n");
    EndRun(status::kOutputTooBigHeads, Closing::None);
  }
  node->next = presortLists[endPstn];
  presortLists[endPstn] = node;
}

namespace {

// Split point just before the head; `free` selects the continuations whose
// windows reach the head (maxPrfEnd = h + p, where split 0 always spans two
// periods).
void GlobalFirstStage(bool free) {
  if (!StartSplitPoint(curHeadPstn - Period - 1)) return;
  if (!RightErrorLoop()) return EasyFindAllGlobalHeadGDR();
  if (prfEnd < maxPrfEnd) return HardFindAllGlobalHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  if (free)
    FastFreeFindAllGlobalHeadGDR();
  else
    FastFindAllGlobalHeadGDR();
}

}  // namespace

// Repetitions that begin at the window start, up to the end of global factor 1.
void FindStartGlobalHeadGDR() {
  maxRepBnd = factorEnds[blockSize];
  curMaxPer = maxRepBnd / 2 - 1;
  Period = minPer;
  RunStage(FindStartHeadGDR, curMaxPer);
}

// Split 0 of the split point 0: the window start is the left bound, the
// right bound the (k + 1)-th mismatch pair from pair 1.
void FindStartHeadGDR() {
  const int p = Period;
  lastPrfEnd = 0;
  prfEnd = p;
  if (!RightSteps(maxNumErr + 1)) return;
  if (lastPrfEnd > p) NewFirstTypeRepeat(0, prfEnd);
}

void FindGlobalHeadGDR0() {
  const int M = maxSumFact[curBlock] - 2;
  nextDist = maxRepBnd - curHeadPstn - 2;
  hlfNxtDist = nextDist / 2;
  Period = minPer;
  RunStage(FreeFindAllGlobalHeadGDR, hlfNxtDist);
  RunStage(FindAllGlobalHeadGDR, nextDist);
  RunStage(FindOnlyLeftGlobalHeadGDR, M);
}

void FreeFindAllGlobalHeadGDR() {
  maxPrfEnd = curHeadPstn + Period;
  GlobalFirstStage(true);
}

void FindAllGlobalHeadGDR() {
  maxPrfEnd = maxRepBnd - 1 - Period;
  GlobalFirstStage(false);
}

void FindOnlyLeftGlobalHeadGDR() {
  if (!StartSplitPoint(curHeadPstn - Period - 1)) return;
  if (!RightErrorLoop()) return EasyFindAllGlobalHeadGDR();
  RecordIfLong(sufBgn, prfEnd);
  WalkSplits(1, LeftBound::None);
}

void EasyFindAllGlobalHeadGDR() { WalkSplits(numPrfErr, LeftBound::None); }

// The splits of the first split point, then a whole search from the head.
void HardFindAllGlobalHeadGDR() { HardSearch(curHeadPstn, LeftBound::None); }

void FastFreeFindAllGlobalHeadGDR() {
  WalkSplits(1, LeftBound::None);
  SlideWindow(true);
}

void FastFindAllGlobalHeadGDR() {
  WalkSplits(1, LeftBound::None);
  SlideWindow(false);
}

// Repetitions that end at the window end, bounded by the mismatch pair
// n + 1 - p that the zero after the window makes.
void FindFinalGlobalHeadGDR() {
  curHeadPstn = lenWrd + 1;
  curMaxPer = maxSumFact[curBlock] - 2;
  Period = minPer;
  RunStage(2 * curMaxPer >= lenWrd ? FindFinalHeadGDR1 : FindFinalHeadGDR0, curMaxPer);
}

void FindFinalHeadGDR0() {
  const int h = curHeadPstn;
  minSufBgn = sufBgn = h - Period;
  lastSufBgn = h;
  for (numSufErr = 1; numSufErr <= maxNumErr + 1; ++numSufErr) {
    // The window start reached with left steps still due: no repetition
    // with exactly k errors ends at the window end.
    if (!LeftStep()) return;
  }
  if (lastSufBgn < h - Period) NewFirstTypeRepeat(sufBgn, h);
}

void FindFinalHeadGDR1() {
  const int h = curHeadPstn;
  minSufBgn = sufBgn = h - Period;
  lastSufBgn = h;
  for (int taken = 0; taken <= maxNumErr; ++taken) {
    numSufErr = taken;
    LeftStep();
    if (sufBgn <= 0) {
      std::fprintf(Out(), "The input sequence is a globally-defined repeat ");
      std::fprintf(Out(), "of period %d with %d errors!!!\n", Period, numSufErr);
      NewFirstTypeRepeat(0, h);
      return;
    }
  }
  if (lastSufBgn < h - Period) NewFirstTypeRepeat(sufBgn, h);
}
