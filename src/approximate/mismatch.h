// The approximate search of one window: the exact search in its hand-off
// form, then the error levels 1..lim.
#pragma once

extern constinit thread_local int maxNumErr;   // current error level k
extern constinit thread_local int minPer;      // smallest period searched at this level
extern constinit thread_local int maxNumErr2;  // k + 2
extern constinit thread_local char *seq_working_copy;  // window letters, 1-based, zero sentinels at -1, 0 and n + 1

void mismatchProgram(char *window, int length);
// Runs level maxNumErr; 1 when it ran, 0 when the resolution is too big.
int FixNumErrProgram();
// The two halves of a level: the search, which ends with the repetitions
// of the level by period in perLists (0 when the resolution is too big), and
// the run assembly with the checks and scores that merge them into allReps.
int SearchLevel();
void AssembleLevel();
