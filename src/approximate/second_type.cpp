#include "approximate/second_type.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/ahead.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "exact/sorting.h"
#include "factorization/factorize.h"

namespace {

// Where the copying into s-factor f reads first, when f is long enough to
// hold a copy and that lies in the window's start lists; -1 otherwise.
int FirstSource(int f) {
  if (factorEnds[f] - factorEnds[f - 1] <= minGapLen) return -1;
  int source = factorEnds[f - 1] + 1 - (factorEnds[f] - copyEnds[f]);
  return source >= 0 && source <= lenWrd + 1 ? source : -1;
}

// The lists by period from the lists by start, each in increasing start;
// with kCuts, noting where helpers may start in them (common/ahead.h).
template <bool kCuts>
void SortByPeriod() {
  constexpr int ahead = 32;  // start lists whose first record is fetched in advance
  for (int s = maxIntPtr; s >= 0; --s) {
    // Null is ignored; a test for it would be a branch that follows the data.
    if (s >= ahead) __builtin_prefetch(sortedLists[s - ahead]);
    RepNode *node = sortedLists[s];
    while (node != nullptr) {
      RepNode *next = node->next;
      // The run assembly walks these lists with little to do per record.
      PushAhead(&perLists[node->period], node);
      if constexpr (kCuts) listCuts.Pushed(node->period, node);
      node = next;
    }
  }
}

}  // namespace

void FindSecondTypeRepeats() {
  minGapLen = dblMinPer + 2;
  nextHeadPstn = 1;
  // The earlier occurrences lie anywhere in the window: the start list that
  // the copying into a factor some factors ahead reads first is asked for,
  // and its first record a few factors later.
  constexpr int kListAhead = 16, kRecordAhead = 8;
  for (curFact = 2; curFact <= numFact; ++curFact) {
    if (curFact + kListAhead <= numFact) {
      int source = FirstSource(curFact + kListAhead);
      if (source >= 0) __builtin_prefetch(&sortedLists[source]);
    }
    if (curFact + kRecordAhead <= numFact) {
      int source = FirstSource(curFact + kRecordAhead);
      if (source >= 0) __builtin_prefetch(sortedLists[source]);  // null is ignored
    }
    prevHeadPstn = nextHeadPstn;
    nextHeadPstn = factorEnds[curFact];
    if (nextHeadPstn - prevHeadPstn > minGapLen) CopyFactorRepeats();
  }
}

void CopyFactorRepeats() {
  int a = copyEnds[curFact];
  int shift = nextHeadPstn - a;
  const int last = nextHeadPstn - minGapLen;
  constexpr int ahead = 32;  // source lists whose first record is fetched in advance
  for (startRep = prevHeadPstn + 1; startRep <= last; ++startRep) {
    // The records lie far apart; null is ignored.
    if (startRep + ahead <= last) __builtin_prefetch(sortedLists[startRep + ahead - shift]);
    RepNode *source = sortedLists[startRep - shift];
    if (source == nullptr) continue;
    RepNode *kept = sortedLists[startRep];
    nextRepPtr = &sortedLists[startRep];
    // The source list is in increasing endPstn: stop at the first repetition
    // whose right mismatch is not inside the earlier occurrence.
    for (; source != nullptr && source->endPstn < a; source = source->next)
      NewSecondTypeRepeat(source->period, source->endPstn + shift);
    *nextRepPtr = kept;
  }
}

void NewSecondTypeRepeat(int period, int endPstn) {
  RepNode *node = NewRepNode(period, startRep, endPstn);
  if (node == nullptr) {
    WriteFailure("The output is too big.\nNarrow the period bounds.\n");
    EndRun(status::kOutputTooBigCopies, Closing::None);
  }
  *nextRepPtr = node;
  nextRepPtr = &node->next;
}

void SortAllRepeats() {
  if (maxPer + 1 < actPerBnd) actPerBnd = maxPer + 1;
  // Long lists are cut for the run assembly of the last window of a
  // stretch, where the helpers take them in pieces.
  if (LastWindow && lenWrd >= kAheadLetters && HelperFreeNow() && listCuts.Start(perLists, actPerBnd)) {
    SortByPeriod<true>();
  } else {
    listCuts.Clear();
    SortByPeriod<false>();
  }
  QuarnFree(sortedLists);
  sortedLists = presortLists = nullptr;
}

void EmergSortAllRepeats() {
  listCuts.Clear();
  int a = actPerBnd < maxPer + 1 ? actPerBnd : maxPer + 1;
  actPerBnd = a;
  // The list of period p lives at index n + 1 - p.  A repetition starting at
  // s with period p ends above s + 2p, so its slot lies above s and has
  // already been emptied by the downward scan.
  RepNode **slot = sortedLists + lenWrd + 1;
  for (int s = maxIntPtr; s >= 0; --s) {
    RepNode *node = sortedLists[s];
    if (node == nullptr) continue;
    sortedLists[s] = nullptr;
    while (node != nullptr) {
      RepNode *next = node->next;
      node->next = *(slot - node->period);
      *(slot - node->period) = node;
      node = next;
    }
  }
  for (int p = minPer; p < a; ++p) {
    sortedLists[p] = *(slot - p);
    *(slot - p) = nullptr;
  }
  RepNode **shrunk = static_cast<RepNode **>(QuarnRealloc(sortedLists, sizeof(RepNode *) * static_cast<size_t>(a < 1 ? 1 : a)));
  perLists = shrunk != nullptr ? shrunk : sortedLists;
  sortedLists = presortLists = nullptr;
}
