// The block scan of one error level: a head search at every s-factor
// boundary, plus the searches at the window start and end.  The values below
// are the inputs of a head search, set here before each one.
#pragma once

#include "exact/extension.h"  // Period, the period being searched

extern constinit thread_local int curHeadPstn;   // head position h, the last position of an s-factor
extern constinit thread_local int actHeadPstn;   // equal to curHeadPstn before a local dispatch; moved by FindAllHeadGDR
extern constinit thread_local int minRepBnd;     // exclusive left bound of the search area, -1 for none
extern constinit thread_local int maxRepBnd;     // exclusive right bound of the search area
extern constinit thread_local int prevDist;      // curHeadPstn - minRepBnd - 2
extern constinit thread_local int nextDist;      // maxRepBnd - curHeadPstn - 2
extern constinit thread_local int hlfPrvDist;    // prevDist / 2
extern constinit thread_local int hlfNxtDist;    // nextDist / 2
extern constinit thread_local int curMaxPer;     // largest period whose square fits strictly inside the area
extern constinit thread_local int curBlock;      // global factor whose boundaries are visited
extern constinit thread_local int *curBlockEnds; // cursor into factorEnds: [0] ends the previous global factor
extern constinit thread_local int *subRepEnd;    // k + 1 ints: mismatch pairs found on one side of a split point
extern constinit thread_local int *subRepBgn;    // the same storage, for the searches that collect the left side first

// Searches every s-factor boundary of the level maxNumErr; the repetitions go
// to presortLists (allocated here).  Releases maxSumFact.
void mainstage();
// Head step for the minRepBnd, curHeadPstn and maxRepBnd set by the caller.
void FindHeadGDR();
// Head steps at the inner boundaries of the complete global factor after
// curBlockEnds; advances curBlockEnds by blockSize.
void FindLocalHeadGDR();
// Head steps at the inner boundaries of the last global factor.
void FindFinalLocalHeadGDR();
