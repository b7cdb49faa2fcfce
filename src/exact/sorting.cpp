#include "exact/sorting.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"

void EmergSortFirstTypeRepeats() {
  const int n = lenWrd;
  sortedLists = presortLists;
  // From the last end down, the runs ending at e move to the list of their
  // first position, which lies before e.  An entry's list then starts with
  // the runs moved in, those that start there, by increasing end; the runs
  // that end there follow, and move on when their entry is reached.  Those
  // of one end keep their order: they are put in front last one first.
  // The runs lie all over memory: those of the entry some ends further down
  // are asked for before they are read.
  constexpr int kAheadEnds = 32;
  for (int e = n + 1; e >= dblMinPer; --e) {
    // Null is ignored; a test for it would be a branch that follows the data.
    if (e >= kAheadEnds) __builtin_prefetch(sortedLists[e - kAheadEnds]);
    RepNode **slot = &sortedLists[e];
    while (*slot != nullptr && (*slot)->initPstn == e) slot = &(*slot)->next;
    RepNode *run = *slot, *turned = nullptr;
    if (run == nullptr) continue;
    *slot = nullptr;
    while (run != nullptr) {
      RepNode *next = run->next;
      run->next = turned;
      turned = run;
      run = next;
    }
    while (turned != nullptr) {
      RepNode *next = turned->next;
      turned->next = sortedLists[turned->initPstn];
      sortedLists[turned->initPstn] = turned;
      turned = next;
    }
  }
  maxIntPtr = n - dblMinPer;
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
      const int ahead = copyBgns[curFact + kAhead] + 1;
      __builtin_prefetch(sortedLists + ahead);
      if (ahead + 8 <= lenWrd + 1) __builtin_prefetch(sortedLists + ahead + 8);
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
  const int last = nextHeadPstn - minGapLen;
  // Only the runs that end before the copy's last letter lie strictly inside it.
  const int copyEnd = nextHeadPstn - shift;
  RepNode **lists = sortedLists;
  int s = prevHeadPstn + 1;
  for (; s <= last; ++s) {
    const RepNode *source = lists[s - shift];
    if (source == nullptr) continue;
    RepNode *chain = nullptr;
    RepNode **tail = &chain;
    for (; source != nullptr && source->endPstn < copyEnd; source = source->next) {
      RepNode *run = NewRepNode(source->period, s, source->endPstn + shift);
      if (run == nullptr) {
        WriteFailure("The output is too big.\nNarrow the period bounds.\n");
        EndRun(status::kOutputTooBigCopies, Closing::None);
      }
      *tail = run;
      tail = &run->next;
    }
    *tail = lists[s];
    lists[s] = chain;
  }
  startRep = s;
}
