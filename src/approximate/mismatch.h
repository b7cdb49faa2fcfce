// The approximate search of one window: the exact search in its hand-off
// form, then the error levels 1..lim.
#pragma once

#include "common/level.h"  // the level values the driver sets


void mismatchProgram(char *window, int length);
// Runs level maxNumErr; 1 when it ran, 0 when the resolution is too big.
int FixNumErrProgram();
// The two halves of a level: the search, which ends with the repetitions
// of the level by period in perLists (0 when the resolution is too big), and
// the run assembly with the checks and scores that merge them into allReps.
int SearchLevel();
void AssembleLevel();
