// The block scan of one error level: a head search at every s-factor
// boundary, plus the searches at the window start and end. It sets the
// inputs of each head search (headsearch/headsearch.h) before calling it.
#pragma once

#include "headsearch/headsearch.h"  // the inputs of a head search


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
