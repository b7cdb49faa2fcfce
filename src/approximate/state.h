// The private state of the approximate search: read and written only by the
// stages of this folder (and set back by the run reset). Everything here is
// thread_local, so each thread has its own for the window it searches:
//  - per error level: the global factors and the radius table (set by
//    ComputeGlobalFactors / ComputeRadFact, released by the block scan);
//  - per boundary of the block scan: curBlock, curBlockEnds;
//  - per period of the run assembly: seq_original2 (per window), repPrd,
//    dblPrd, curListRep, and the cursors into the carried list
//    (newTransRep, nxtTransRep, actTransPrd). The carried list itself,
//    maxTransRep, is handed from window to window and lives in runs.h.
#pragma once

#include "approximate/runs.h"  // TransRep
#include "common/repnode.h"

// global factors
inline constinit thread_local int blockSize = 0;      // s-factors per global factor
inline constinit thread_local int numFullBlock = 0;   // complete global factors
inline constinit thread_local int numGlobFact = 0;    // global factors
inline constinit thread_local int finBlockSize = 0;   // s-factors in the last global factor
inline constinit thread_local int *maxSumFact = nullptr;  // per global factor: largest sum of k + 2 s-factors around its end
inline constinit thread_local int *radFact = nullptr;     // search radius per boundary index inside a block

// mainstage
extern constinit thread_local int curBlock;      // global factor whose boundaries are visited
extern constinit thread_local int *curBlockEnds; // cursor into factorEnds: [0] ends the previous global factor

// runs
extern constinit thread_local char *seq_original2;   // seq_original - 2: entry i is the letter at position i - 1
extern constinit thread_local int repPrd;            // period being assembled
extern constinit thread_local int dblPrd;            // 2 * repPrd
extern constinit thread_local RepNode *curListRep;   // cursor in the period list
extern constinit thread_local TransRep **newTransRep;  // where the next carried record is appended
extern constinit thread_local TransRep *nxtTransRep;   // rest of the list being matched
extern constinit thread_local int actTransPrd;         // period of the carried record being matched; 0 = none
