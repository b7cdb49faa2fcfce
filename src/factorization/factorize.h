// s-factorization of the recoded window, in the begin form (FACTYPE 1,
// exact search) or the end form (FACTYPE 0, approximate search).
#pragma once

struct FactorRecord {
  int numFact;  // number of factors m
  int *bounds;  // factorBgns or factorEnds, m + 1 entries used
  int *copies;  // copyBgns or copyEnds
};

extern constinit thread_local int FACTYPE;     // 1 = begin form, 0 = end form
extern constinit thread_local int numFact;     // number of factors after the call
extern constinit thread_local int *factorBgns; // begin form: last position of each factor, entry 0 = 0
extern constinit thread_local int *copyBgns;   // begin form: position just before the copy of factor k + 1
extern constinit thread_local int *factorEnds; // end form: last position of each factor, last entry n + 1
extern constinit thread_local int *copyEnds;   // end form: end of the earlier occurrence of each factor

// The factors of the window as the searches read them: taken on the
// window's thread and set on a helper that searches part of the window.
struct FactorView {
  int type, count;
  int *bgns, *bgnCopies, *ends, *endCopies;
};
FactorView CaptureFactorView();
void ApplyFactorView(const FactorView &from);

// Secondary nodes made by the last call, and the index of its last node array.

// Sets PRIMEDEPTH and prDepth1 for a window of `length` letters.
void guessDepth(int length);
// Fills pow4, sumpow4, prPow4 and prSumpow4 for PRIMEDEPTH.
void MakePowof4();
// Bound on the number of factors of lenWrd letters in the form FACTYPE; ends
// the run when the window is too long for any bound.
int ComputeSizeFact();
// Factorizes seq_factor_copy[1..lenWrd] in the form FACTYPE.  The arrays are
// allocated with QuarnMalloc; the caller releases them with QuarnFree().
FactorRecord *FactorizeforGDR();
