#include "approximate/second_type.h"
#include "common/streams.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/ahead.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/parallel.h"
#include "exact/factor_copies.h"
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

// A window this long, with helpers free, copies and regroups its runs on
// them.
constexpr int kParallelLetters = 1 << 20;
// Ranges of starts per thread, and the most pieces (ranges times periods)
// the regrouping on helpers keeps.
constexpr int kRangesPerThread = 4;
constexpr long long kMostPieces = 1 << 18;

// The runs of one period from one range of starts, put in front of each
// other as the one-thread walk puts them in front of the period's list.
struct Piece {
  RepNode *head = nullptr;
  RepNode *first[kAhead] = {};  // the first kAhead put in front, the last ones of the piece
  int count = 0;
  int sinceCut = 0;
  std::vector<ListCut> cuts;  // as ListCuts notes them, within the piece
};

// The regrouping of SortAllRepeats on the helpers. The list of a period is
// its pieces from the lowest range of starts to the highest, each built in
// front as the one-thread walk builds the list: the ranges are walked on the
// helpers, then each period's pieces joined, and the records near the end
// of a piece, which note the record kAhead places further on, given the one
// in the next piece. `periods` is the room of perLists. With `cuts`, the
// cuts of the lists for the run assembly's helpers are noted into listCuts
// (one every ListCuts::kEvery repetitions of each piece; where they lie
// changes nothing but where helpers start), or none when they could not be
// kept. False when no helper or no memory was had.
bool SortAllOnHelpers(int periods, bool cuts) {
  const int helpers = TakeHelpers(INT_MAX);
  GiveBackHelpers(helpers);
  if (helpers < 1 || lenWrd < kParallelLetters) return false;
  int ranges = kRangesPerThread * (helpers + 1);
  if (static_cast<long long>(ranges) * periods > kMostPieces) ranges = static_cast<int>(kMostPieces / periods);
  const long long starts = static_cast<long long>(maxIntPtr) + 1;
  if (ranges < 2 || starts < ranges) return false;
  std::vector<Piece> pieces;
  std::vector<std::vector<ListCut>> cutsOf;  // by period, in the order noted
  try {
    pieces.resize(static_cast<size_t>(ranges) * periods);
    if (cuts) cutsOf.resize(static_cast<size_t>(periods));
  } catch (const std::bad_alloc &) {
    return false;
  }
  std::atomic<bool> cutsLost{false};
  auto rangeStart = [&](int r) { return static_cast<int>(starts * r / ranges); };
  // The lists of this thread's window, for the helpers.
  RepNode **const byStart = sortedLists, **const byPeriod = perLists;
  RunParts(ranges, [&](int r) {
    Piece *piece = &pieces[static_cast<size_t>(r) * periods];
    for (int s = rangeStart(r + 1) - 1; s >= rangeStart(r); --s) {
      for (RepNode *node = byStart[s]; node != nullptr;) {
        RepNode *next = node->next;
        Piece &to = piece[node->period];
        if (to.count < kAhead) to.first[to.count] = node;
        ++to.count;
        PushAhead(&to.head, node);
        if (cuts && ++to.sinceCut >= ListCuts::kEvery && node->next != nullptr) {
          to.sinceCut = 0;
          try {
            to.cuts.push_back({node->next, node->endPstn});
          } catch (const std::bad_alloc &) {
            cutsLost.store(true);
          }
        }
        node = next;
      }
    }
  });
  RunParts(periods, [&](int p) {
    RepNode *list = nullptr;
    RepNode **end = &list;
    for (int r = 0; r < ranges; ++r) {
      const Piece &piece = pieces[static_cast<size_t>(r) * periods + p];
      if (piece.head == nullptr) continue;
      *end = piece.head;
      end = &piece.first[0]->next;
    }
    byPeriod[p] = list;
    for (int r = 0; r < ranges; ++r) {
      const Piece &piece = pieces[static_cast<size_t>(r) * periods + p];
      for (int i = 0; i < piece.count && i < kAhead; ++i) {
        const RepNode *further = piece.first[i];
        for (int k = 0; k < kAhead && further != nullptr; ++k) further = further->next;
        SetAhead(piece.first[i], further);
      }
    }
    if (!cuts) return;
    try {
      // Noted in the order of the pushes: the highest range of starts first.
      for (int r = ranges - 1; r >= 0; --r) {
        const std::vector<ListCut> &noted = pieces[static_cast<size_t>(r) * periods + p].cuts;
        cutsOf[static_cast<size_t>(p)].insert(cutsOf[static_cast<size_t>(p)].end(), noted.begin(), noted.end());
      }
    } catch (const std::bad_alloc &) {
      cutsLost.store(true);
    }
  });
  if (cuts) {
    if (cutsLost.load()) {
      listCuts.Clear();
    } else {
      for (int p = 0; p < periods; ++p) listCuts.Adopt(p, std::move(cutsOf[static_cast<size_t>(p)]));
    }
  }
  return true;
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

// The copying of FindSecondTypeRepeats as the helpers see it: factor f
// takes copies from the occurrence ending at copyEnds[f].
class SecondTypeCopier final : public FactorCopier {
 public:
  FactorCopy Factor(int f) const override {
    const int prev = f == 2 ? 1 : ends_[f - 1], next = ends_[f];
    return {prev + 1, next - minGap_, next - copies_[f], copies_[f], next};
  }
  void CopyHere(int f) override {
    curFact = f;
    prevHeadPstn = f == 2 ? 1 : factorEnds[f - 1];
    nextHeadPstn = factorEnds[f];
    CopyFactorRepeats();
  }
  void MakeCopies(const NotedCopy *from, const NotedCopy *to) override {
    while (from < to) {
      startRep = from->start;
      RepNode *kept = sortedLists[startRep];
      nextRepPtr = &sortedLists[startRep];
      for (; from < to && from->start == startRep; ++from) NewSecondTypeRepeat(from->period, from->end);
      *nextRepPtr = kept;
    }
  }

 private:
  // This thread's window, for the helpers.
  const int *const ends_ = factorEnds, *const copies_ = copyEnds;
  const int minGap_ = minGapLen;
};

}  // namespace

void FindSecondTypeRepeats() {
  minGapLen = dblMinPer + 2;
  nextHeadPstn = 1;
  SecondTypeCopier copier;
  if (lenWrd >= kParallelLetters && CopyFactorsOnHelpers(sortedLists, lenWrd, 2, numFact, copier)) return;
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
  const int listed = actPerBnd;  // the periods perLists has room for
  if (maxPer + 1 < actPerBnd) actPerBnd = maxPer + 1;
  // Long lists are cut for the run assembly of the last window of a
  // stretch, where the helpers take them in pieces.
  const bool cuts = LastWindow && lenWrd >= kAheadLetters && HelperFreeNow() && listCuts.Start(perLists, actPerBnd);
  if (!cuts) listCuts.Clear();
  if (!SortAllOnHelpers(listed, cuts)) {
    if (cuts)
      SortByPeriod<true>();
    else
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
