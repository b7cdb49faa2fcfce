// Per-window state, reset by the window drivers before each window is searched.
#pragma once

#include <cstdint>

extern int start_pstn;           // 0-based position of the window's first letter in the sequence
extern int nrRep;                // repetitions reported in the window
extern int tooBigReps;           // a repetition continuing beyond the window's right end was dropped
extern unsigned char prevLetterCheck;  // letter just before the window; 0 for the first window
extern unsigned char nextLetterCheck;  // letter just after the window; 0 for the last window
extern int LastWindow;           // 1 while the last (or only) window of a sequence is searched
extern int dblMinPer;            // 2 * minperiod before each window (the approximate levels overwrite it)

// Sets dblMinPer to 2 * `period`, or to the largest int when that does not
// fit, and returns the double itself for comparison with a window length.
std::int64_t SetDblMinPer(int period);
