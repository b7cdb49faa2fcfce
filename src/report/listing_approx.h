// The listing of an approximate search window: every run kept in allReps,
// ordered by start and, for one start, by period.
#pragma once

// Moves the runs of allReps into initLists by start and releases allReps.
void Per2InitLists();
// Lists every run of initLists within the size and exponent bounds with its
// error rate, releasing the runs and initLists.
void showByInit();
