// The block scan of one error level: a head search at every s-factor
// boundary, plus the searches at the window start and end.  The values below
// are the inputs of a head search, set here before each one.
#pragma once

#include "exact/extension.h"  // Period, the period being searched

extern int curHeadPstn;   // head position h, the last position of an s-factor
extern int actHeadPstn;   // equal to curHeadPstn before a local dispatch; moved by FindAllHeadGDR
extern int minRepBnd;     // exclusive left bound of the search area, -1 for none
extern int maxRepBnd;     // exclusive right bound of the search area
extern int prevDist;      // curHeadPstn - minRepBnd - 2
extern int nextDist;      // maxRepBnd - curHeadPstn - 2
extern int hlfPrvDist;    // prevDist / 2
extern int hlfNxtDist;    // nextDist / 2
extern int curMaxPer;     // largest period whose square fits strictly inside the area
extern int curBlock;      // global factor whose boundaries are visited
extern int *curBlockEnds; // cursor into factorEnds: [0] ends the previous global factor
extern int *subRepEnd;    // k + 1 ints: mismatch pairs found on one side of a split point
extern int *subRepBgn;    // the same storage, for the searches that collect the left side first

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
