// Run assembly: the repetitions of one period that overlap by two periods or
// more are joined into runs, the runs are trimmed of an error-dense first and
// last period and filed by start in initLists.
#pragma once

#include "common/level.h"
#include "common/repnode.h"

// One period whose run reached into the stretch that the window shares with
// the next one; the next run assembly drops the first run of that period.
struct TransRep {
  int period;
  TransRep *next;
};

extern constinit thread_local TransRep *maxTransRep;   // carried list, decreasing periods

// Last window of a sequence / every other window.
void FindAllRuns();
void FindAllStepRuns();
void AssemblRuns();
void AssemblStepRuns();
// Trimmed exclusive start of a run of period repPrd with exclusive start a.
int FindRepStart(int a);
// Replaces the exclusive end e of a run of period repPrd by the trimmed one.
void FindRepEnd(int &e);
// Releases the carried list.  Called at the end of every last window of a
// sequence, searched or not, so that no record reaches the next sequence.
void ReleaseTransReps();
