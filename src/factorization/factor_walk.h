// State of one factorization pass, shared by the steps in the primary tree
// and in the secondary trees, and the rule that closes a factor.
//
// FactorizeforGDR keeps this state in a local variable whose address never
// leaves the pass, and every step is inlined into the per-position loop: the
// compiler can then hold the hot fields in registers across the array writes,
// which it could not do for module-level variables.
#pragma once

#include "factorization/state.h"

#define FACT_INLINE inline __attribute__((always_inline))

struct SecNode {
  int cell[5];  // [0]: representative position r; [1..4]: slot per letter code
};

constexpr int kSecArrNodes = 10000;  // nodes per secondary node array

struct FactorWalk {
  const unsigned char *seq;  // letter codes at 1..n, 0 at n + 1
  int n;                     // window length
  int *bounds;               // factorBgns or factorEnds
  int *copies;               // copyBgns or copyEnds
  int *prTree;               // primary tree, one entry per node of depth 0..D + 1
  int *lvList;               // link after each position in its occurrence list
  SecNode *secNodes;         // node k; the node arrays lie back to back from node 0
  int D;                     // PRIMEDEPTH
  int prDepth1;              // D + 1
  int prPow4;                // 4^D
  int prSumpow4;             // first node number of depth D
  int pow4[16];              // copies of the power tables
  int sumpow4[16];
  int curPstn;               // position being added
  int curSmb;                // its code
  int curPrNod;              // node of the D-letter word ending just before curPstn
  int prLeaf;                // leaf of the (D + 1)-letter word ending at curPstn
  int curFacNod;             // 0, primary node of the factor, or -(secondary node)
  int prevCopyPstn;          // end of the first occurrence of the matched part
  int numFact;               // boundary entries written
  SecNode *facSecNod;        // secondary node of the factor
  int facSecDep;             // its depth below the primary leaf
  int facSecLeaf;            // where the factor entered the secondary level
  int nxtSecLeaf;            // slot value being followed
  int curSecLeaf;            // last position visited by a split
  int newList[5];            // heads of the sublists of a split, per letter
  int newSecLeaf[5];         // their tails
  int numSecNod;             // last secondary node made
  int numSecArr;             // last node array taken
  long long walked;          // list entries visited by the splits so far
};

// Closes the current factor at curPstn, whose letter does not extend its
// matched part; `copy` is the copy value of the place where it stopped.
// FT is FACTYPE.
template <int FT>
FACT_INLINE void CloseFactor(FactorWalk &w, int copy) {
  int m = w.numFact;
  if (FT == 0) {
    // End form: the factor takes in the letter at curPstn.
    w.copies[m] = copy;
    w.bounds[m] = w.curPstn;
    w.numFact = m + 1;
    w.prevCopyPstn = w.curPstn;
    w.curFacNod = 0;
    return;
  }
  if (w.curPstn - 1 <= w.bounds[m - 1]) {
    // Nothing matched: a letter never seen before is its own factor.
    w.copies[m - 1] = w.curPstn - 1;
    w.bounds[m] = w.curPstn;
    w.numFact = m + 1;
    w.curFacNod = 0;
    return;
  }
  w.copies[m - 1] = copy;
  w.bounds[m] = w.curPstn - 1;
  ++m;
  // The next factor starts here, with its first letter read.
  w.curFacNod = w.curSmb;
  w.prevCopyPstn = w.prTree[w.curSmb];
  if (w.prevCopyPstn == 0) {
    w.copies[m - 1] = w.curPstn - 1;
    w.bounds[m] = w.curPstn;
    ++m;
    w.curFacNod = 0;
  }
  w.numFact = m;
}
