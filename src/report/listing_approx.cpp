#include "report/listing_approx.h"
#include "common/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/level.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "report/check.h"
#include "report/first_letters_ahead.h"
#include "report/format.h"
#include "report/score.h"
#include "report/state.h"

void Per2InitLists() {
  maxInitPstn = LastWindow ? lenWrd - minperiod : oldPerBnd + step;
  initLists = NewListArray(maxInitPstn);
  if (initLists == nullptr) {
    WriteFailure("Error: Not enough memory for storing repeats\n");
    EndRun(status::kNoMemoryWindow, Closing::Window);
  }
  for (int p = oldPerBnd - 1; p >= minperiod; --p) {
    for (RepNode *run = allReps[p], *next; run != nullptr; run = next) {
      next = run->next;
      if (run->initPstn < 1 || run->initPstn > maxInitPstn) {
        // A start beyond the listing range has no list to go to.
        FreeRepNode(run);
        continue;
      }
      run->next = initLists[run->initPstn - 1];
      initLists[run->initPstn - 1] = run;
    }
  }
  QuarnFree(allReps);
  allReps = nullptr;
}

namespace {

// Whether the listing writes a run of this length and period.
bool Listed(int length, int period) {
  const float exponent = static_cast<float>(length) / static_cast<float>(period);
  return minsize <= length && length <= maxsize && exponent >= minexponent;
}

// The scores of the runs of first letters first .. end - 1 that the
// listing writes, for its helpers (report/first_letters_ahead.h).
void ScoreAhead(RepNode *const *lists, int first, int end, std::vector<float> &out) {
  for (int a = first; a < end; ++a) {
    for (const RepNode *run = lists[a - 1]; run != nullptr; run = run->next)
      if (Listed(run->endPstn - a, run->period)) out.push_back(ScoreOf(a, run->endPstn, run->period));
  }
}

// The runs of every first letter, in order, each scored as it is written.
// Out of line, so that it compiles as the loop of one thread did on its own.
[[gnu::noinline]] void ListAll() {
  for (initPos = 1; initPos <= maxInitPstn; ++initPos) {
    for (RepNode *run = initLists[initPos - 1], *next; run != nullptr; run = next) {
      next = run->next;
      endPstn = run->endPstn;
      repLength = endPstn - initPos;
      repPeriod = run->period;
      if (Listed(repLength, repPeriod)) {
        repScore = FindScore();
        print_score(initPos, endPstn - 1, repLength, repPeriod, repScore);
      }
      FreeRepNode(run);
    }
  }
}

// The same in pieces, with the scores helpers computed where they did.
void ListInPieces(FirstLettersAhead<float> &scoresAhead) {
  const int pieceSize = scoresAhead.PieceSize();
  std::vector<float> scores;
  int to = 0;
  for (int from = 1; from <= maxInitPstn; from = to + 1) {
    to = maxInitPstn - from < pieceSize ? maxInitPstn : from + pieceSize - 1;
    const bool scored = scoresAhead.Take(from, scores);
    size_t next = 0;  // the score of the next run listed
    for (initPos = from; initPos <= to; ++initPos) {
      for (RepNode *run = initLists[initPos - 1], *after; run != nullptr; run = after) {
        after = run->next;
        endPstn = run->endPstn;
        repLength = endPstn - initPos;
        repPeriod = run->period;
        if (Listed(repLength, repPeriod)) {
          repScore = scored ? scores[next++] : FindScore();
          print_score(initPos, endPstn - 1, repLength, repPeriod, repScore);
        }
        FreeRepNode(run);
      }
    }
  }
}

}  // namespace

void showByInit() {
  // The helpers end before the lists are let go.
  {
    FirstLettersAhead<float> scoresAhead(ScoreAhead);
    if (scoresAhead.Active())
      ListInPieces(scoresAhead);
    else
      ListAll();
  }
  QuarnFree(initLists);
  initLists = nullptr;
}
