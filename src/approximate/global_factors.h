// Global factors (blocks of consecutive s-factors) of one error level and the
// period bounds derived from them.
#pragma once

inline int actPerBnd = 0;      // periods of the level are below it
inline int blockSize = 0;      // s-factors per global factor
inline int numFullBlock = 0;   // complete global factors
inline int numGlobFact = 0;    // global factors
inline int finBlockSize = 0;   // s-factors in the last global factor
inline int *maxSumFact = nullptr;  // per global factor: largest sum of k + 2 s-factors around its end
inline int *radFact = nullptr;     // search radius per boundary index inside a block

void ComputeGlobalFactors();
void ComputeRadFact();
