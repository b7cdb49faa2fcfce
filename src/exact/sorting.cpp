#include "exact/sorting.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "driver/closing.h"
#include "driver/params.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"

void EmergSortFirstTypeRepeats() {
  const int n = lenWrd;
  sortedLists = presortLists;
  // Runs end after they start, so each moves to an entry already passed.
  for (int e = dblMinPer; e <= n + 1; ++e) {
    RepNode *run = sortedLists[e];
    sortedLists[e] = nullptr;
    while (run != nullptr) {
      RepNode *next = run->next;
      run->next = sortedLists[run->initPstn];
      sortedLists[run->initPstn] = run;
      run = next;
    }
  }
  maxIntPtr = n - dblMinPer;
  // Each start list now holds decreasing ends; turn it round.
  for (int s = 0; s <= maxIntPtr; ++s) {
    RepNode *run = sortedLists[s], *done = nullptr;
    while (run != nullptr) {
      RepNode *next = run->next;
      run->next = done;
      done = run;
      run = next;
    }
    sortedLists[s] = done;
  }
}

void FindSecondTypeExactRepeats() {
  minGapLen = dblMinPer + 1;
  nextHeadPstn = 1;
  int stop = LastWindow ? 2 * step : step;
  // The earlier copies of the factors lie anywhere in the window: the start
  // lists of a copy some factors ahead are asked for before they are read.
  constexpr int kAhead = 8;
  for (curFact = 1; curFact <= numFact - 1; ++curFact) {
    if (curFact + kAhead <= numFact - 1) {
      const RepNode *const *ahead = sortedLists + copyBgns[curFact + kAhead] + 1;
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 8);
    }
    prevHeadPstn = nextHeadPstn;
    // Later factors would only give runs beyond the window's listing limit.
    if (step >= 1 && prevHeadPstn >= stop) break;
    nextHeadPstn = factorBgns[curFact + 1];
    if (nextHeadPstn - prevHeadPstn > minGapLen) CopyFactorExactRepeats();
  }
  QuarnFree(copyBgns);
  QuarnFree(factorBgns);
  copyBgns = nullptr;
  factorBgns = nullptr;
}

void CopyFactorExactRepeats() {
  const int shift = prevHeadPstn - copyBgns[curFact];
  for (startRep = prevHeadPstn + 1; startRep <= nextHeadPstn - minGapLen; ++startRep) {
    RepNode *source = sortedLists[startRep - shift];
    if (source == nullptr) continue;
    RepNode *chain = nullptr;
    nextRepPtr = &chain;
    // Only the runs that end before the copy's last letter lie strictly inside it.
    for (; source != nullptr && source->endPstn < nextHeadPstn - shift; source = source->next) {
      RepNode *run = NewRepNode(source->period, startRep, source->endPstn + shift);
      if (run == nullptr) {
        std::fputs("The output is too big.\n", Out());
        std::fputs("Narrow the period bounds.\n", Out());
        EndRun(status::kOutputTooBigCopies, Closing::None);
      }
      *nextRepPtr = run;
      nextRepPtr = &run->next;
    }
    *nextRepPtr = sortedLists[startRep];
    sortedLists[startRep] = chain;
  }
}
