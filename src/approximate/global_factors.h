// Global factors (blocks of consecutive s-factors) of one error level and the
// period bounds derived from them.
#pragma once

#include "common/level.h"  // actPerBnd

inline constinit thread_local int blockSize = 0;      // s-factors per global factor
inline constinit thread_local int numFullBlock = 0;   // complete global factors
inline constinit thread_local int numGlobFact = 0;    // global factors
inline constinit thread_local int finBlockSize = 0;   // s-factors in the last global factor
inline constinit thread_local int *maxSumFact = nullptr;  // per global factor: largest sum of k + 2 s-factors around its end
inline constinit thread_local int *radFact = nullptr;     // search radius per boundary index inside a block

void ComputeGlobalFactors();
void ComputeRadFact();
