// The private state of the factorization: thread_local. The trie depth
// and powers (PRIMEDEPTH, prDepth1, pow4, sumpow4, prPow4, prSumpow4) and
// the factor bound sizeFact are set per window before it is factorized;
// secTree and the node counts numSecNod, numSecArr live from the start of
// a factorization to its end. The factor arrays that the searches read are
// in factorize.h.
#pragma once

struct SecNode;

// factorize
extern constinit thread_local int PRIMEDEPTH;  // depth D of the primary trie
extern constinit thread_local int prDepth1;    // D + 1
extern constinit thread_local int sizeFact;    // bound on the number of factors
extern constinit thread_local int pow4[16];     // 4^i
extern constinit thread_local int sumpow4[16];  // (4^i - 1) / 3: trie nodes of depth below i
extern constinit thread_local int prPow4;       // pow4[PRIMEDEPTH]
extern constinit thread_local int prSumpow4;    // sumpow4[PRIMEDEPTH]
extern constinit thread_local int numSecNod;
extern constinit thread_local int numSecArr;

// The end form found beside the begin form of a window from its suffix
// array, for the window's second factorization (per window: set by its
// first, taken by its second, dropped by the next window's first), with the
// letters it was found for.
struct EndFormFactors;
extern constinit thread_local EndFormFactors *endFormAhead;
extern constinit thread_local const unsigned char *endFormLetters;
extern constinit thread_local int endFormLength;

// secondary tree
extern constinit thread_local SecNode **secTree;  // node array i, lenWrd / 10000 + 1 entries
