// The window being searched, as every subsystem sees it: the views of its
// letters, and the per-window values that the window drivers set before it is
// searched. Each thread searches its own window: the state is per thread.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "common/fatal.h"
#include "common/random.h"

// Views of the window letters.
extern constinit thread_local char *seq_original;   // window letters, 0-based; [lenWrd] is the zero after the window
extern constinit thread_local char *seq_original1;  // the same, 1-based; [0] is the byte before the window
extern constinit thread_local int lenWrd;           // window length n
extern constinit thread_local int maxPer;           // largest period searched in this window
extern constinit thread_local unsigned char *seq_factor_copy;  // recoded window, n + 2 entries
extern constinit thread_local int oldPerBnd;        // approximate search: largest length of two consecutive factors

// Per-window values, reset by the window drivers before each window is searched.
extern constinit thread_local int start_pstn;  // 0-based position of the window's first letter in the sequence
extern constinit thread_local int nrRep;       // repetitions reported in the window
extern constinit thread_local int tooBigReps;  // a repetition continuing beyond the window's right end was dropped
extern constinit thread_local unsigned char prevLetterCheck;  // letter just before the window; 0 for the first window
extern constinit thread_local unsigned char nextLetterCheck;  // letter just after the window; 0 for the last window
extern constinit thread_local int LastWindow;  // 1 while the last (or only) window of a sequence is searched
extern constinit thread_local int dblMinPer;   // 2 * minperiod before each window (the approximate levels overwrite it)

// Sets dblMinPer to 2 * `period`, or to the largest int when that does not
// fit, and returns the double itself for comparison with a window length.
std::int64_t SetDblMinPer(int period);

// The window and its error level as a search reads them (the views above,
// the per-window values that the search reads, and the level values of
// common/level.h): taken on the window's thread and set on a helper that
// searches part of the window for it.
struct WindowView {
  char *original, *original1, *working;
  unsigned char *factorCopy;
  int length, maxPeriod, oldPerBound, start, lastWindow, dblMinPeriod;
  int errors, errors2, minPeriod, perBound, maxInit;
};
WindowView CaptureWindowView();
void ApplyWindowView(const WindowView &from);

// What the search of a window takes over from the thread that framed it: its
// place in the sequence, the letters around it, where the report stands
// (whether its repetitions element is open), the state of the draws, and
// what messages call the sequence. A run with several threads hands it to
// the worker that searches the window.
struct WindowStart {
  int start;             // start_pstn
  unsigned char prev;    // prevLetterCheck
  unsigned char next;    // nextLetterCheck
  ReportPosition report; // reportPlace, repetitionsOpen
  RandomDraws draws;     // threadDraws
  SequenceLabel label;   // sequenceLabel
};
// The values of this thread, and their setting on this thread.
WindowStart CaptureWindowStart();
void ApplyWindowStart(const WindowStart &from);
