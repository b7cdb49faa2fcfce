#include "common/window.h"

#include <algorithm>
#include <climits>

#include "common/fatal.h"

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
