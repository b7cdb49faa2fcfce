// Sorting of the first-type runs by start and the runs inside factors,
// copied from the factors' earlier occurrences.
#pragma once

#include "common/repnode.h"

// Last entry of sortedLists that can be non-empty.
inline constinit thread_local int maxIntPtr = 0;

// Copying state, shared with the copying of the approximate search.
inline constinit thread_local int curFact = 0;        // factor curFact + 1 is copied into
inline constinit thread_local int prevHeadPstn = 0;   // last position of factor curFact
inline constinit thread_local int nextHeadPstn = 0;   // last position of factor curFact + 1
inline constinit thread_local int minGapLen = 0;      // dblMinPer + 1
inline constinit thread_local int startRep = 0;       // start entry being filled
inline constinit thread_local RepNode **nextRepPtr = nullptr;  // link where the next copied run is attached

void EmergSortFirstTypeRepeats();
void FindSecondTypeExactRepeats();
void CopyFactorExactRepeats();
