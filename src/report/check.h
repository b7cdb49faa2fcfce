// The period check of the runs of one error level: each run takes the
// smallest period that describes it as well, runs outside the period bounds
// are dropped, and runs of one period that overlap by two periods are merged.
#pragma once

#include "common/repnode.h"

// The run being handled, shared with the scoring and the listing.
extern constinit thread_local int endPstn;    // position after the last letter

// Mismatch count of the letters a..b - 1 for the shift q (1 <= q < b - a): a
// pair x, x - q that differs is counted, except that a single substitution
// shows as two differing pairs one shift apart and is counted once.
int MismatchCount(int a, int b, int q);
// Best period of the run whose first letter is at initPos; sets endPstn and
// repLength.
int CheckRun1(const RepNode *run);
// Moves the runs of initLists into perLists by their checked period, latest
// start first, and releases initLists.
void CheckQuarnPeriod();
// The letters initPos..endPstn - 1 and a line feed, into the filter file.
void WriteJunkLetters();
