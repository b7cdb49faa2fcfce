// The error level being searched, as the stages of a level see it: the
// block scan, the head searches, the run assembly, the checks and the scores.
// Set by the approximate search driver before each level; per thread, for
// the window the thread searches.
#pragma once

extern constinit thread_local int maxNumErr;   // current error level k
extern constinit thread_local int maxNumErr2;  // k + 2
extern constinit thread_local int minPer;      // smallest period searched at this level
extern constinit thread_local int actPerBnd;   // periods of the level are below it
extern constinit thread_local int maxInitPstn; // entries of initLists
extern constinit thread_local char *seq_working_copy;  // window letters, 1-based, zero sentinels at -1, 0 and n + 1
