// The private state of the local head search: thread_local, per period of
// one head search (the cursors into the mismatch pairs of one side, and the
// right pairs still to find). The inputs of a head search and the working
// state that the global heads share are in headsearch.h.
#pragma once

// headsearch
extern constinit thread_local int *subPrfEnd;   // cursor into subRepEnd: entry j = r_j - p
extern constinit thread_local int *subSufBgn;   // cursor into subRepBgn: entry i = l_i + p
extern constinit thread_local int numPrfErr;    // right mismatch pairs still to find
