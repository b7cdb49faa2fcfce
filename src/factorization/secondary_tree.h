// Secondary suffix trees below the primary leaves: node storage, the step
// that takes a factor from a depth-D primary node into them (EnterSecTree),
// the step that advances it there (MoveSecFacNode), and the lazy splitting of
// occurrence lists into nodes.
//
// An occurrence list starts at a positive position, goes on through lvList and
// ends in 0 or in -k, a reference to node k that holds the older positions.
// Lists are newest first; a node's representative is the oldest position of
// the list it was made from.
#pragma once

#include "common/status.h"
#include "factorization/factor_walk.h"
#include "factorization/state.h"


// Reserves room for lenWrd + 1 nodes and takes node array 0; ends the run
// when that fails.  Returns node 0.
SecNode *AllocSecStorage(int length);
// Takes node array `index`; ends the run with status `code` when it cannot be
// had.
void AllocSecArray(int index, int code);
// Releases the node arrays and the pointer array.
void FreeSecStorage();

// Splits the list starting at `list` by the letter at offset d after each of
// its positions into newList / newSecLeaf; returns the value that ended it
// (0 or a node reference).  The tails' links are left for the caller.
FACT_INLINE int SplitList(FactorWalk &w, int list, int d) {
  int *newList = w.newList, *newSecLeaf = w.newSecLeaf, *lvList = w.lvList;
  const unsigned char *at = w.seq + d;
  newList[1] = newList[2] = newList[3] = newList[4] = 0;
  int p = list;
  long long visited = 0;
  while (p > 0) {
    ++visited;
    int next = lvList[p];
    int c = at[p];
    if (newList[c] == 0)
      newList[c] = p;
    else
      lvList[newSecLeaf[c]] = p;
    newSecLeaf[c] = p;
    w.curSecLeaf = p;
    p = next;
  }
  w.walked += visited;
  return p;
}

// Makes a new node from the split just done; returns its number.
FACT_INLINE int MakeSecNode(FactorWalk &w, int failCode) {
  int k = ++w.numSecNod;
  if (k % kSecArrNodes == 0) AllocSecArray(++w.numSecArr, failCode);
  SecNode *node = &w.secNodes[k];
  node->cell[0] = w.curSecLeaf;
  for (int c = 1; c <= 4; ++c) {
    if (w.newList[c] == 0) continue;
    node->cell[c] = w.newList[c];
    w.lvList[w.newSecLeaf[c]] = 0;
  }
  return k;
}

// Puts the split just done in front of the slots of the existing node N.
FACT_INLINE void MergeSecNode(FactorWalk &w, SecNode *N) {
  for (int c = 1; c <= 4; ++c) {
    if (w.newList[c] == 0) continue;
    w.lvList[w.newSecLeaf[c]] = N->cell[c];
    N->cell[c] = w.newList[c];
  }
}

// The factor stands on node -v, the first node below its primary leaf.
FACT_INLINE void GoInitFacNode(FactorWalk &w, int v) {
  w.curFacNod = v;
  w.facSecNod = &w.secNodes[-v];
  w.facSecLeaf = w.curPstn;
  w.facSecDep = 1;
}

FACT_INLINE void MakeInitSecNode(FactorWalk &w) {
  int k = MakeSecNode(w, status::kNoMemorySecondaryArrayInit);
  w.prTree[w.prLeaf] = -k;
  GoInitFacNode(w, -k);
}

FACT_INLINE void TreatInitSecNode(FactorWalk &w, int t) {
  MergeSecNode(w, &w.secNodes[-t]);
  w.prTree[w.prLeaf] = t;
  GoInitFacNode(w, t);
}

// The factor descends to node -v below the slot curSmb of its node.
FACT_INLINE void GoOldSecNode(FactorWalk &w, int v) {
  w.facSecNod = &w.secNodes[-v];
  __builtin_prefetch(w.facSecNod);
}

FACT_INLINE void MakeNewSecNode(FactorWalk &w) {
  int k = MakeSecNode(w, status::kNoMemorySecondaryArray);
  w.facSecNod->cell[w.curSmb] = -k;
  w.facSecNod = &w.secNodes[k];
}

FACT_INLINE void TreatOldSecNode(FactorWalk &w, int t) {
  SecNode *N = &w.secNodes[-t];
  MergeSecNode(w, N);
  w.facSecNod->cell[w.curSmb] = t;
  w.facSecNod = N;
}

// Factor step from a primary node of depth D; prLeaf is the leaf of the
// factor's first D + 1 letters, ending at curPstn.  Also keeps the leaf's
// list: curPstn goes into it only where the factor stops.
template <int FT>
FACT_INLINE void EnterSecTree(FactorWalk &w) {
  int v = w.prTree[w.prLeaf];
  if (v > 0) {
    int t = SplitList(w, v, 1);
    if (t < 0)
      TreatInitSecNode(w, t);
    else
      MakeInitSecNode(w);
  } else if (v < 0) {
    GoInitFacNode(w, v);
  } else {
    // The (D + 1)-letter word is new: curPstn is its first occurrence.
    w.prTree[w.prLeaf] = w.curPstn;
    CloseFactor<FT>(w, FT ? w.prevCopyPstn - w.D : w.prevCopyPstn + 1);
  }
}

// Factor step by curSmb from the secondary node facSecNod.
template <int FT>
FACT_INLINE void MoveSecFacNode(FactorWalk &w) {
  int v = w.facSecNod->cell[w.curSmb];
  w.nxtSecLeaf = v;
  if (v > 0) {
    ++w.facSecDep;
    int t = SplitList(w, v, w.facSecDep);
    if (t < 0)
      TreatOldSecNode(w, t);
    else
      MakeNewSecNode(w);
  } else if (v < 0) {
    GoOldSecNode(w, v);
    ++w.facSecDep;
  } else {
    // No earlier occurrence goes on with curSmb: the factor's own occurrence
    // is inserted where it diverges, and the factor ends.
    w.facSecNod->cell[w.curSmb] = w.facSecLeaf;
    w.lvList[w.facSecLeaf] = 0;
    int r = w.facSecNod->cell[0];
    CloseFactor<FT>(w, FT ? r - w.prDepth1 : r + w.facSecDep);
  }
}
