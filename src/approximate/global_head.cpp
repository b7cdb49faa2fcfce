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
#include "common/fatal.h"
#include "common/window.h"
#include "factorization/factorize.h"
#include "headsearch/continuations.h"
#include "headsearch/headsearch.h"
#include "headsearch/pairs.h"
#include "headsearch/scans.h"
#include "approximate/state.h"

namespace {

// The right error loop crossed maxRepBnd at r_j: the splits from k - j + 1 on.
void EasyFindAllGlobalHeadGDR(SplitWalk &w, int j) { w.Splits(w.k - j + 1, w.ent + j, LeftBound::None); }

// The splits of the first split point, then a whole search from the head.
void HardFindAllGlobalHeadGDR(SplitWalk &w) { HardSearch(w, w.h, LeftBound::None); }

// r_k reached maxPrfEnd: the remaining splits, then the windows that lie
// wholly on the right side, up to the head when `free`.
void FastFindAllGlobalHeadGDR(SplitWalk &w, bool free) {
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::None);
  w.Slide(free, free ? w.h : maxPrfEnd - w.p - 1);
}

// Split point just before the head; `free` selects the continuations whose
// windows reach the head (maxPrfEnd = h + p, where split 0 always spans two
// periods).
void GlobalFirstStage(bool free) {
  SplitWalk w;
  const int c = w.h - w.p - 1;
  if (!w.Start(c)) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllGlobalHeadGDR(w, j);
  if (w.right + w.p < maxPrfEnd) return HardFindAllGlobalHeadGDR(w);
  FastFindAllGlobalHeadGDR(w, free);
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
  // The periods whose members would record nothing are left out here, and
  // the members do not test again; the left bound is the window start.
  const char *s = seq_working_copy;
  const int h = curHeadPstn, hi = maxRepBnd;
  WithErrors(maxNumErr, [&](auto k) {
    auto quiet = [=](int p, int prfLimit) { return QuietFirstStage(s, h - p - 1, h, p, k, -1, prfLimit, hi); };
    RunStage(FreeFindAllGlobalHeadGDR, hlfNxtDist, [&](int p) { return quiet(p, h + p); });
    RunStage(FindAllGlobalHeadGDR, nextDist, [&](int p) { return quiet(p, hi - 1 - p); });
    RunStage(FindOnlyLeftGlobalHeadGDR, M, [&](int p) { return QuietSplit(s, h - p - 1, p, k); });
  });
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
  SplitWalk w;
  if (!w.Start(w.h - w.p - 1)) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllGlobalHeadGDR(w, j);
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::None);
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
