// The local head search: for one head, one period and k = maxNumErr errors,
// records the repetitions with exactly k mismatch pairs inside the search
// area (minRepBnd, maxRepBnd).  Pair x is the letters s[x] and s[x + p].
#pragma once

// Working state of one period, shared by every member of the family and by
// the searches without a left bound.
extern constinit thread_local int sufBgn;       // left element of the current left mismatch pair
extern constinit thread_local int lastSufBgn;   // sufBgn + p
extern constinit thread_local int prfEnd;       // right element of the current right mismatch pair
extern constinit thread_local int lastPrfEnd;   // prfEnd - p, where the right steps go without a cursor
extern constinit thread_local int *subPrfEnd;   // cursor into subRepEnd: entry j = r_j - p
extern constinit thread_local int *subSufBgn;   // cursor into subRepBgn: entry i = l_i + p
extern constinit thread_local int maxPrfEnd;    // limit choosing the continuation after the first stage
extern constinit thread_local int minSufBgn;    // right element of the known mismatch pair of the QuiteEasy searches
extern constinit thread_local int numPrfErr;    // right mismatch pairs still to find
extern constinit thread_local int numSufErr;    // left mismatch pairs taken

// Dispatchers: one member per period from minPer to min(curMaxPer, maxPer).
void FindHeadGDR1();
void FindHeadGDR2();
void FindHeadGDR3();

// First-stage members.
void FindAllHeadGDR();
void FreeFindAllHeadGDR();
void LeftFreeFindAllHeadGDR();
void RightFreeFindAllHeadGDR();
void BriefFindAllHeadGDR();

// The split-walk continuations are in headsearch/continuations.h.

// Searches around a known mismatch pair, when the left side matches down to minRepBnd.
void QuiteEasyFindAllHeadGDR();
void QuiteEasyFindRightHeadGDR();
void QuiteEasyFreeFindAllHeadGDR();
void QuiteEasyFreeFindRightHeadGDR();

// One-sided members.
void FindOnlyLeftHeadGDR();
void FindOnlyRightHeadGDR();
void EasyFindOnlyRightHeadGDR();
