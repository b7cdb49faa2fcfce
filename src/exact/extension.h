// Extension functions and the first-type exact runs: the runs that touch or
// cross a boundary between two s-factors.
#pragma once

extern constinit thread_local int curFacLen;   // length of the right-hand factor u
extern constinit thread_local int prvFacLen;   // length of the factor before it
extern constinit thread_local int maxLftLen;   // letters left of the boundary taken in by t
extern constinit thread_local int maxLftRoot;  // bound on the periods with their root left of the boundary

int *computeLIx(const char *base, int len, int dir, int count);
int *computeLOx(const char *base, int bound, int dir, int count);
void mainrepets(int a, int b, int e);
void startrepets(int b, int e);
void finalrepets(int a, int e);
void NewFirstTypeExactRepeat(int init, int end);
// For a run cut short: the boundary search's kept arrays are dropped without
// being given back (ResetRun gives back the tracked memory itself).
void ForgetExtensionArrays();
