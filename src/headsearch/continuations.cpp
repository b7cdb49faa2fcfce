// Continuations that finish a period from the state a first stage left.
#include "approximate/mainstage.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

// The right error loop crossed maxRepBnd: only the splits from numPrfErr on
// have their right bound inside the area.
void EasyFindAllHeadGDR() { WalkSplits(numPrfErr, LeftBound::Area); }

void EasyFindRightHeadRuns() { WalkSplits(numPrfErr, LeftBound::None); }

// r_k fell short of maxPrfEnd: the splits of the first split point, then a
// whole search from the second split point actHeadPstn, whose left side holds
// k + 1 mismatch pairs above minRepBnd.
void HardFindAllHeadGDR() { HardSearch(actHeadPstn, LeftBound::Area); }

// r_k reached maxPrfEnd: the remaining splits, then the windows that lie
// wholly on the right side.
void FastFindAllHeadGDR() {
  WalkSplits(1, LeftBound::Area);
  SlideWindow(false);
}

void FastFreeFindAllHeadGDR() {
  WalkSplits(1, LeftBound::Area);
  SlideWindow(true);
}
