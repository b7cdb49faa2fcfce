#include "exact/sorting.h"
#include "common/streams.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/parallel.h"
#include "common/params.h"
#include "exact/factor_copies.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"

namespace {

// The list `run` turned around.
RepNode *Reversed(RepNode *run) {
  RepNode *turned = nullptr;
  while (run != nullptr) {
    RepNode *next = run->next;
    run->next = turned;
    turned = run;
    run = next;
  }
  return turned;
}

// A window this long, with helpers free, moves its runs on them; twice as
// long, it copies them on them (the copying reads few runs, and on shorter
// windows the helpers gain nothing).
constexpr int kParallelLetters = 1 << 20;
constexpr int kParallelCopyLetters = 1 << 21;
// Ranges of positions per thread: the pieces the threads take in turn.
constexpr int kRangesPerThread = 4;

// The runs of sortedLists moved from the lists of their ends to those of
// their starts on the helpers: the ends in ranges, each range's runs
// chained by the range of their start, in the order the one-thread walk
// moves them; then the starts in ranges, each taking its chains from the
// highest range of ends down and putting their runs in front of their
// lists, as the one-thread walk does. The lists are those of the one-thread
// walk, record for record. False when no helper or no memory was had.
bool SortFirstTypeOnHelpers(int n) {
  const int helpers = TakeHelpers(INT_MAX);
  GiveBackHelpers(helpers);
  if (helpers < 1 || n < kParallelLetters) return false;
  const int ranges = kRangesPerThread * (helpers + 1);
  const long long ends = static_cast<long long>(n) + 2 - dblMinPer;  // the ends dblMinPer .. n + 1
  if (ends < ranges) return false;
  std::vector<RepNode *> heads, tails;
  try {
    heads.assign(static_cast<size_t>(ranges) * ranges, nullptr);
    tails.assign(static_cast<size_t>(ranges) * ranges, nullptr);
  } catch (const std::bad_alloc &) {
    return false;
  }
  // This thread's window, for the helpers (whose own window state is not
  // this one).
  RepNode **const lists = sortedLists;
  const int low = dblMinPer;
  auto endRangeStart = [&](int r) { return low + static_cast<int>(ends * r / ranges); };
  auto startRange = [&](int s) { return static_cast<int>(static_cast<long long>(s) * ranges / (static_cast<long long>(n) + 2)); };
  RunParts(ranges, [&](int r) {
    RepNode **head = &heads[static_cast<size_t>(r) * ranges];
    RepNode **tail = &tails[static_cast<size_t>(r) * ranges];
    for (int e = endRangeStart(r + 1) - 1; e >= endRangeStart(r); --e) {
      RepNode *turned = Reversed(lists[e]);
      lists[e] = nullptr;
      while (turned != nullptr) {
        RepNode *next = turned->next;
        const int t = startRange(turned->initPstn);
        AppendToChain(&head[t], &tail[t], turned);
        turned = next;
      }
    }
  });
  RunParts(ranges, [&](int t) {
    for (int r = ranges - 1; r >= 0; --r) {
      RepNode *run = heads[static_cast<size_t>(r) * ranges + t];
      while (run != nullptr) {
        RepNode *next = run->next;
        run->next = lists[run->initPstn];
        lists[run->initPstn] = run;
        run = next;
      }
    }
  });
  return true;
}

// The factorization of the window, of no more use once the copies are made.
void FreeFactors() {
  QuarnFree(copyBgns);
  QuarnFree(factorBgns);
  copyBgns = nullptr;
  factorBgns = nullptr;
}

// A copied run of the exact search; ends the run when no record can be had.
RepNode *NewCopiedRun(int period, int start, int end) {
  RepNode *run = NewRepNode(period, start, end);
  if (run == nullptr) {
    WriteFailure("The output is too big.\nNarrow the period bounds.\n");
    EndRun(status::kOutputTooBigCopies, Closing::None);
  }
  return run;
}

// The copying of FindSecondTypeExactRepeats as the helpers see it: factor
// f + 1 takes copies from the occurrence after copyBgns[f].
class ExactCopier final : public FactorCopier {
 public:
  FactorCopy Factor(int f) const override {
    const int prev = f == 1 ? 1 : bgns_[f], next = bgns_[f + 1];
    const int shift = prev - copies_[f];
    return {prev + 1, next - minGap_, shift, next - shift, next};
  }
  void CopyHere(int f) override {
    curFact = f;
    prevHeadPstn = f == 1 ? 1 : factorBgns[f];
    nextHeadPstn = factorBgns[f + 1];
    CopyFactorExactRepeats();
  }
  void MakeCopies(const NotedCopy *from, const NotedCopy *to) override {
    while (from < to) {
      const int s = from->start;
      RepNode *chain = nullptr;
      RepNode **tail = &chain;
      for (; from < to && from->start == s; ++from) {
        RepNode *run = NewCopiedRun(from->period, s, from->end);
        *tail = run;
        tail = &run->next;
      }
      *tail = sortedLists[s];
      sortedLists[s] = chain;
    }
  }

 private:
  // This thread's window, for the helpers.
  const int *const bgns_ = factorBgns, *const copies_ = copyBgns;
  const int minGap_ = minGapLen;
};

// The last factor FindSecondTypeExactRepeats copies after: those from the
// one that starts at `stop` or further on would only give runs beyond the
// window's listing limit.
int LastCopiedFactor(int stop) {
  if (step < 1) return numFact - 1;
  if (stop <= 1) return 0;
  return static_cast<int>(std::lower_bound(factorBgns + 2, factorBgns + numFact, stop) - factorBgns) - 1;
}

}  // namespace

void EmergSortFirstTypeRepeats() {
  const int n = lenWrd;
  sortedLists = presortLists;
  if (SortFirstTypeOnHelpers(n)) {
    maxIntPtr = n - dblMinPer;
    return;
  }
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
    if (*slot == nullptr) continue;
    RepNode *turned = Reversed(*slot);
    *slot = nullptr;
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
  ExactCopier copier;
  if (lenWrd >= kParallelCopyLetters && CopyFactorsOnHelpers(sortedLists, lenWrd, 1, LastCopiedFactor(stop), copier)) {
    FreeFactors();
    return;
  }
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
  FreeFactors();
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
      RepNode *run = NewCopiedRun(source->period, s, source->endPstn + shift);
      *tail = run;
      tail = &run->next;
    }
    *tail = lists[s];
    lists[s] = chain;
  }
  startRep = s;
}
