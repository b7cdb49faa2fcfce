// Extension functions and the first-type exact runs: the runs that touch or
// cross a boundary between two s-factors.
#pragma once


int *computeLIx(const char *base, int len, int dir, int count);
int *computeLOx(const char *base, int bound, int dir, int count);
void mainrepets(int a, int b, int e);
void startrepets(int b, int e);
void finalrepets(int a, int e);
void NewFirstTypeExactRepeat(int init, int end);
// Gives back the boundary search's kept arrays (finalrepets does, before
// the last boundary).
void ReleaseExtArrays();
// For a run cut short: the boundary search's kept arrays are dropped without
// being given back (ResetRun gives back the tracked memory itself).
void ForgetExtensionArrays();
