// The block scan: every s-factor boundary of the window is a head once, in
// increasing order; inner boundaries of a global factor get a local area a
// few s-factors wide, boundaries between global factors an area without a
// left bound.
#include "approximate/mainstage.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "approximate/global_factors.h"
#include "approximate/global_head.h"
#include "approximate/mismatch.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/fatal.h"
#include "common/window.h"
#include "factorization/factorize.h"
#include "headsearch/headsearch.h"
#include "approximate/state.h"

constinit thread_local int curBlock = 0;
constinit thread_local int *curBlockEnds = nullptr;

namespace {

[[noreturn]] void NoMemoryForRepeats() {
  EndRunNoMemoryForRepetitions(Out(), status::kNoMemoryHeads, Closing::None);
}

// Boundary at the end of global factor curBlock, with maxRepBnd set: the
// global search when the head lies far enough from the window start.
void BlockBoundary() {
  if (2 * maxSumFact[curBlock] <= curHeadPstn) {
    FindGlobalHeadGDR0();
  } else {
    minRepBnd = -1;
    actHeadPstn = curHeadPstn;
    FindHeadGDR();
  }
}

}  // namespace

void FindHeadGDR() {
  prevDist = curHeadPstn - minRepBnd - 2;
  nextDist = maxRepBnd - curHeadPstn - 2;
  curMaxPer = (maxRepBnd - minRepBnd - 3) / 2;
  if (curMaxPer < minPer) return;
  hlfPrvDist = prevDist / 2;
  hlfNxtDist = nextDist / 2;
  Period = minPer;
  if (prevDist < nextDist)
    FindHeadGDR1();
  else if (prevDist > nextDist)
    FindHeadGDR2();
  else
    FindHeadGDR3();
}

void FindLocalHeadGDR() {
  for (int i = 1; i < blockSize; ++i) {
    minRepBnd = curBlockEnds[i - radFact[i]];
    curHeadPstn = actHeadPstn = curBlockEnds[i];
    maxRepBnd = curBlockEnds[i + radFact[i]];
    FindHeadGDR();
  }
  curBlockEnds += blockSize;
}

void FindFinalLocalHeadGDR() {
  for (int i = 1; i < finBlockSize; ++i) {
    const int right = i + radFact[i] < finBlockSize ? i + radFact[i] : finBlockSize;
    minRepBnd = curBlockEnds[i - radFact[i]];
    curHeadPstn = actHeadPstn = curBlockEnds[i];
    maxRepBnd = curBlockEnds[right];
    FindHeadGDR();
  }
}

void mainstage() {
  subRepEnd = static_cast<int *>(QuarnCalloc(static_cast<size_t>(maxNumErr) + 1, sizeof(int)));
  if (subRepEnd == nullptr) NoMemoryForRepeats();
  subRepBgn = subRepEnd;
  presortLists = NewListArray(static_cast<long>(lenWrd) + 2);
  if (presortLists == nullptr) NoMemoryForRepeats();
  ComputeRadFact();

  curBlock = 1;
  FindStartGlobalHeadGDR();
  curBlockEnds = factorEnds;
  FindLocalHeadGDR();

  // The end of global factor 1 always takes the local dispatch.
  minRepBnd = -1;
  curHeadPstn = actHeadPstn = curBlockEnds[0];
  maxRepBnd = numFullBlock >= 2 ? curBlockEnds[blockSize] : curBlockEnds[finBlockSize];
  FindHeadGDR();

  if (numFullBlock >= 2) {
    for (;;) {
      ++curBlock;
      FindLocalHeadGDR();
      curHeadPstn = curBlockEnds[0];
      if (curBlock >= numFullBlock) break;
      maxRepBnd = curBlockEnds[blockSize];
      BlockBoundary();
    }
    maxRepBnd = curBlockEnds[finBlockSize];
    BlockBoundary();
  }
  if (finBlockSize >= 2) FindFinalLocalHeadGDR();
  FindFinalGlobalHeadGDR();

  QuarnFree(maxSumFact);
  maxSumFact = nullptr;
}
