// Continuations that finish a period from the walk a first stage left.
#include "approximate/mainstage.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

// The right error loop crossed maxRepBnd at r_j: only the splits from
// k - j + 1 on have their right bound inside the area.
void EasyFindAllHeadGDR(SplitWalk &w, int j) { w.Splits(w.k - j + 1, w.ent + j, LeftBound::Area); }

void EasyFindRightHeadRuns(SplitWalk &w, int j) { w.Splits(w.k - j + 1, w.ent + j, LeftBound::None); }

// r_k fell short of maxPrfEnd: the splits of the first split point, then a
// whole search from the second split point actHeadPstn, whose left side holds
// k + 1 mismatch pairs above minRepBnd.
void HardFindAllHeadGDR(SplitWalk &w) { HardSearch(w, actHeadPstn, LeftBound::Area); }

// r_k reached maxPrfEnd: the remaining splits, then the windows that lie
// wholly on the right side.
void FastFindAllHeadGDR(SplitWalk &w) {
  w.Splits(1, w.ent + w.k, LeftBound::Area);
  w.Slide(false, maxPrfEnd - w.p - 1);
}

void FastFreeFindAllHeadGDR(SplitWalk &w) {
  w.Splits(1, w.ent + w.k, LeftBound::Area);
  w.Slide(true, w.h);
}
