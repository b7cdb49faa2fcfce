#include "report/listing_approx.h"
#include "common/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "common/ahead.h"
#include "common/known_runs.h"
#include "common/level.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "report/check.h"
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

// The scores of the runs the listing writes, computed ahead by helpers
// (common/ahead.h) in pieces of first letters, in the order the listing
// walks them: a score depends only on the letters and the run, and the
// listing changes the runs of a first letter only once it has reached it.
// Only in a window long enough to be worth it, when the budget has helpers.
class ScoresAhead {
 public:
  // At most this many pieces, of at least kLeastLetters first letters; the
  // helpers may hold kLead pieces ahead of the one taken.
  static constexpr int kPieces = 1024;
  static constexpr int kLeastLetters = 1 << 13;
  static constexpr int kLead = 64;

  ScoresAhead()
      : letters_(seq_original1), length_(lenWrd), last_(maxInitPstn), lists_(initLists),
        size_(std::max((maxInitPstn + kPieces - 1) / kPieces, kLeastLetters)),
        pieces_((maxInitPstn + size_ - 1) / size_) {
    if (maxInitPstn < kAheadLetters) return;
    ahead_.emplace(pieces_);
    if (!ahead_->Active()) {
      ahead_.reset();
      return;
    }
    try {
      scores_.resize(static_cast<size_t>(pieces_));
    } catch (const std::bad_alloc &) {
      ahead_.reset();
      return;
    }
    ahead_->Start(
        pieces_, kLead, [this](int piece) { Score(piece); },
        [this](const std::function<void()> &loop) {
          seq_original1 = letters_;
          lenWrd = length_;
          KnownRunScope knownRuns;
          loop();
        });
  }

  bool Active() const { return ahead_.has_value(); }
  // First letters per piece.
  int PieceSize() const { return size_; }
  // True when a helper scored the runs of the piece that starts at first
  // letter a: their scores are moved to `out`.
  bool Take(int a, std::vector<float> &out) {
    if (!ahead_) return false;
    const int piece = (a - 1) / size_;
    if (!ahead_->Take(piece)) return false;
    out = std::move(scores_[static_cast<size_t>(piece)]);
    return true;
  }

 private:
  void Score(int piece) {
    std::vector<float> &out = scores_[static_cast<size_t>(piece)];
    const int first = 1 + piece * size_;
    const int end = std::min(first + size_, last_ + 1);
    for (int a = first; a < end; ++a) {
      for (const RepNode *run = lists_[a - 1]; run != nullptr; run = run->next)
        if (Listed(run->endPstn - a, run->period)) out.push_back(ScoreOf(a, run->endPstn, run->period));
    }
  }

  char *letters_;
  int length_;
  int last_;
  RepNode **lists_;
  int size_;  // first letters per piece
  int pieces_;
  std::vector<std::vector<float>> scores_;  // by piece
  std::optional<ChunksAhead> ahead_;        // last: its helpers end before the rest goes
};

// The runs of every first letter, in order, each scored as it is written.
void ListAll() {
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
void ListInPieces(ScoresAhead &scoresAhead) {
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
    ScoresAhead scoresAhead;
    if (scoresAhead.Active())
      ListInPieces(scoresAhead);
    else
      ListAll();
  }
  QuarnFree(initLists);
  initLists = nullptr;
}
