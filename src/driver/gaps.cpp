/*
 * Cuts a range into stretches by walking it one run of N's at a time.
 */
#include "driver/gaps.h"

#include "common/records.h"

std::vector<Stretch> FindStretches(const char *x, int n, int first, int last, int gap) {
  std::vector<Stretch> stretches;
  int begin = first;
  int p = first;
  while (p < last) {
    if (!IsGapLetter(x[p])) {
      ++p;
      continue;
    }
    int runStart = p;
    // Only a run at first can start earlier: N's at 3..6 with first 5 give runStart 3.
    if (p == first)
      while (runStart > 0 && IsGapLetter(x[runStart - 1])) --runStart;
    int runEnd = p;
    while (runEnd < n && IsGapLetter(x[runEnd])) ++runEnd;
    if (runEnd - runStart >= gap) {
      NoteGap(runStart, runEnd);
      if (p > begin) stretches.push_back({begin, p});
      begin = runEnd;
    }
    p = runEnd;
  }
  // A gap that reaches last leaves begin at or past it, so nothing is added.
  if (last > begin) stretches.push_back({begin, last});
  return stretches;
}
