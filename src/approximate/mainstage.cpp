// The block scan: every s-factor boundary of the window is a head once, in
// increasing order; inner boundaries of a global factor get a local area a
// few s-factors wide, boundaries between global factors an area without a
// left bound.
#include "approximate/mainstage.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "approximate/global_factors.h"
#include "approximate/global_head.h"
#include "approximate/mismatch.h"
#include "common/alloc.h"
#include "common/known_runs.h"
#include "common/range_search.h"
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

// The global factors of the level, as the block scan reads them.
struct BlockView {
  int size, full, count, last;
  int *maxSum, *radius;
};

BlockView CaptureBlockView() { return {blockSize, numFullBlock, numGlobFact, finBlockSize, maxSumFact, radFact}; }

void ApplyBlockView(const BlockView &from) {
  blockSize = from.size;
  numFullBlock = from.full;
  numGlobFact = from.count;
  finBlockSize = from.last;
  maxSumFact = from.maxSum;
  radFact = from.radius;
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

namespace {

// The complete global factors from + 1 .. to: the inner boundaries of each
// and the boundary at its end. The cursors start as the scan of the global
// factors before leaves them, so that a range can start at any of them.
void ScanGlobalFactors(int from, int to) {
  curBlockEnds = factorEnds + static_cast<long>(from) * blockSize;
  for (int g = from + 1; g <= to; ++g) {
    curBlock = g;
    FindLocalHeadGDR();
    curHeadPstn = curBlockEnds[0];
    maxRepBnd = curBlockEnds[g < numFullBlock ? blockSize : finBlockSize];
    // The end of global factor 1 always takes the local dispatch.
    if (g == 1) {
      minRepBnd = -1;
      actHeadPstn = curHeadPstn;
      FindHeadGDR();
    } else {
      BlockBoundary();
    }
  }
}

}  // namespace

void mainstage() {
  subRepEnd = static_cast<int *>(QuarnCalloc(static_cast<size_t>(maxNumErr) + 1, sizeof(int)));
  if (subRepEnd == nullptr) NoMemoryForRepeats();
  subRepBgn = subRepEnd;
  presortLists = NewListArray(static_cast<long>(lenWrd) + 2);
  if (presortLists == nullptr) NoMemoryForRepeats();
  ComputeRadFact();

  curBlock = 1;
  FindStartGlobalHeadGDR();

  // The complete global factors, on the helpers of the run in a long window.
  RangeSearch s;
  s.units = numFullBlock;
  s.positions = factorEnds;
  s.stride = blockSize;
  s.search = ScanGlobalFactors;
  const WindowView view = CaptureWindowView();
  const FactorView factors = CaptureFactorView();
  const BlockView blocks = CaptureBlockView();
  s.onHelper = [&](const std::function<void()> &work) {
    ApplyWindowView(view);
    ApplyFactorView(factors);
    ApplyBlockView(blocks);
    std::unique_ptr<int, void (*)(void *)> scratch(
        static_cast<int *>(QuarnCalloc(static_cast<size_t>(maxNumErr) + 1, sizeof(int))), QuarnFree);
    if (scratch == nullptr) return;
    subRepEnd = subRepBgn = scratch.get();
    KnownRunScope knownRuns;
    work();
    subRepEnd = subRepBgn = nullptr;
  };
  s.record = NewFirstTypeRepeat;
  s.fetch = FetchFirstTypeList;
  SearchRanges(s);

  curBlock = numFullBlock;
  curBlockEnds = factorEnds + static_cast<long>(numFullBlock) * blockSize;
  if (finBlockSize >= 2) FindFinalLocalHeadGDR();
  FindFinalGlobalHeadGDR();

  QuarnFree(maxSumFact);
  maxSumFact = nullptr;
}
