// Running the program more than once in one process (the fuzz target, the
// allocation-failure tests): the state a run leaves behind is reset before
// the next one.
#pragma once

#include <cstdio>

// Notes the open input file, so that ResetRun can close it when the run
// ended before it was closed; nullptr once it is closed.
void NoteInputFile(FILE *file);

// Closes what the last run left open, gives back every allocation still
// tracked (see TrackAllocations) and the records' pool, and sets the run
// parameters and the module state (the draws, the -o outputs and what they
// collected) back to their values at program start.  For runs with one
// thread on the calling thread: a run with several threads ends the process,
// and a run that routes standard output (-o FORMAT=-) leaves it routed.
void ResetRun();
