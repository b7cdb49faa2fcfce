// The local head search: for one head, one period and k = maxNumErr errors,
// records the repetitions with exactly k mismatch pairs inside the search
// area (minRepBnd, maxRepBnd).  Pair x is the letters s[x] and s[x + p].
#pragma once

// The inputs of a head search, set by the block scan before each one (per
// thread, for the window the thread searches).
extern constinit thread_local int curHeadPstn;   // head position h, the last position of an s-factor
extern constinit thread_local int actHeadPstn;   // equal to curHeadPstn before a local dispatch; moved by FindAllHeadGDR
extern constinit thread_local int minRepBnd;     // exclusive left bound of the search area, -1 for none
extern constinit thread_local int maxRepBnd;     // exclusive right bound of the search area
extern constinit thread_local int prevDist;      // curHeadPstn - minRepBnd - 2
extern constinit thread_local int nextDist;      // maxRepBnd - curHeadPstn - 2
extern constinit thread_local int hlfPrvDist;    // prevDist / 2
extern constinit thread_local int hlfNxtDist;    // nextDist / 2
extern constinit thread_local int curMaxPer;     // largest period whose square fits strictly inside the area
extern constinit thread_local int *subRepEnd;    // k + 1 ints: mismatch pairs found on one side of a split point
extern constinit thread_local int *subRepBgn;    // the same storage, for the searches that collect the left side first

// Working state of one period, shared by every member of the family and by
// the searches without a left bound.
extern constinit thread_local int sufBgn;       // left element of the current left mismatch pair
extern constinit thread_local int lastSufBgn;   // sufBgn + p
extern constinit thread_local int prfEnd;       // right element of the current right mismatch pair
extern constinit thread_local int lastPrfEnd;   // prfEnd - p, where the right steps go without a cursor
extern constinit thread_local int maxPrfEnd;    // limit choosing the continuation after the first stage
extern constinit thread_local int minSufBgn;    // right element of the known mismatch pair of the QuiteEasy searches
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
