// Continuations that finish a period from the walk its first stage left.
// They are inline so that the walk of a member stays in registers.
#pragma once

#include "common/level.h"
#include "common/repnode.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"

// The right error loop crossed maxRepBnd at r_j: only the splits from
// k - j + 1 on have their right bound inside the area.
inline void EasyFindAllHeadGDR(SplitWalk &w, int j) { w.Splits(w.k - j + 1, w.ent + j, LeftBound::Area); }

inline void EasyFindRightHeadRuns(SplitWalk &w, int j) { w.Splits(w.k - j + 1, w.ent + j, LeftBound::None); }

// The Hard continuation: the splits of the first split point (split 0
// included, the walk ended by `bound`), then a whole search from the second
// split point A, without lower-bound tests.
// The whole search from the second split point A.
[[gnu::always_inline]] inline void SecondSplitPoint(SplitWalk &w, int A) {
  if (w.Quiet(A)) return;
  if (!w.Start(A)) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindRightHeadRuns(w, j);
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::None);
}

inline void HardSearch(SplitWalk &w, int A, LeftBound bound) {
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, bound);
  SecondSplitPoint(w, A);
}

// r_k fell short of maxPrfEnd: the splits of the first split point, then a
// whole search from the second split point actHeadPstn, whose left side holds
// k + 1 mismatch pairs above minRepBnd.
inline void HardFindAllHeadGDR(SplitWalk &w) { HardSearch(w, actHeadPstn, LeftBound::Area); }

// r_k reached maxPrfEnd: the remaining splits, then the windows that lie
// wholly on the right side.
inline void FastFindAllHeadGDR(SplitWalk &w) {
  w.Splits(1, w.ent + w.k, LeftBound::Area);
  w.Slide(false, maxPrfEnd - w.p - 1);
}

inline void FastFreeFindAllHeadGDR(SplitWalk &w) {
  w.Splits(1, w.ent + w.k, LeftBound::Area);
  w.Slide(true, w.h);
}
