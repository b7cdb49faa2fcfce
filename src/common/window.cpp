/*
 * Holds the per-thread state of the window being searched and copies it between threads in two
 * bundles. A capture runs on the thread that owns the values, the matching apply on the thread
 * that takes them over. Neither bundle carries nrRep or tooBigReps, so those stay as the receiving
 * thread has them.
 */
#include "common/window.h"

#include <algorithm>
#include <climits>

#include "common/fatal.h"
#include "common/level.h"

constinit thread_local char *seq_original = nullptr;
constinit thread_local char *seq_original1 = nullptr;
constinit thread_local int lenWrd = 0;
constinit thread_local int maxPer = 0;
constinit thread_local unsigned char *seq_factor_copy = nullptr;
constinit thread_local int oldPerBnd = 0;

constinit thread_local int start_pstn = 0;
constinit thread_local int nrRep = 0;
constinit thread_local int tooBigReps = 0;
constinit thread_local unsigned char prevLetterCheck = 0;
constinit thread_local unsigned char nextLetterCheck = 0;
constinit thread_local int LastWindow = 0;
constinit thread_local int dblMinPer = 2;

std::int64_t SetDblMinPer(int period) {
  // Doubled in 64 bits: period 1500000000 returns 3000000000, while dblMinPer stops at 2147483647.
  const std::int64_t doubled = 2 * static_cast<std::int64_t>(period);
  dblMinPer = static_cast<int>(std::min<std::int64_t>(doubled, INT_MAX));
  return doubled;
}

WindowStart CaptureWindowStart() {
  return {start_pstn, prevLetterCheck, nextLetterCheck, CurrentReportPosition(), threadDraws,
          sequenceLabel};
}

void ApplyWindowStart(const WindowStart &from) {
  start_pstn = from.start;
  prevLetterCheck = from.prev;
  nextLetterCheck = from.next;
  SetReportPosition(from.report);
  threadDraws = from.draws;
  sequenceLabel = from.label;
}

WindowView CaptureWindowView() {
  // Values meet the members of WindowView by position, and many share a type, so a swapped pair
  // would still compile. Only the pointers are copied: the letters must outlive the helper's use
  // of them.
  return {seq_original, seq_original1, seq_working_copy, seq_factor_copy, lenWrd, maxPer, oldPerBnd,
          start_pstn, LastWindow, dblMinPer, maxNumErr, maxNumErr2, minPer, actPerBnd, maxInitPstn};
}

void ApplyWindowView(const WindowView &from) {
  seq_original = from.original;
  seq_original1 = from.original1;
  seq_working_copy = from.working;
  seq_factor_copy = from.factorCopy;
  lenWrd = from.length;
  maxPer = from.maxPeriod;
  oldPerBnd = from.oldPerBound;
  start_pstn = from.start;
  LastWindow = from.lastWindow;
  dblMinPer = from.dblMinPeriod;
  maxNumErr = from.errors;
  maxNumErr2 = from.errors2;
  minPer = from.minPeriod;
  actPerBnd = from.perBound;
  maxInitPstn = from.maxInit;
}
