// Global factors (blocks of consecutive s-factors) of one error level and the
// period bounds derived from them.
#pragma once

#include "common/level.h"  // actPerBnd


void ComputeGlobalFactors();
void ComputeRadFact();
