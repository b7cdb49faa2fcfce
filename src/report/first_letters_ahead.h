// The runs of the lists by first letter (initLists) of a long window,
// handled ahead by helpers (common/ahead.h) in pieces of first letters: for
// each run of a piece, in the order the caller walks them, a result that
// depends only on the letters and the run. The caller changes the runs of a
// first letter only once it has reached it, and takes each piece's results
// when it gets there. Only in a window long enough to be worth it, when the
// budget has helpers.
#pragma once

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "common/ahead.h"
#include "common/known_runs.h"
#include "common/level.h"
#include "common/repnode.h"
#include "common/window.h"

template <class Result>
class FirstLettersAhead {
 public:
  // At most this many pieces, of at least kLeastLetters first letters: each
  // piece handed over costs a few microseconds.
  static constexpr int kPieces = 1024;
  static constexpr int kLeastLetters = 1 << 13;
  // Pieces the helpers may hold ahead of the one taken.
  static constexpr int kLead = 64;
  // Appends to `out` the results of the runs of first letters first .. end
  // - 1 of `lists`, list by list.
  using Compute = void (*)(RepNode *const *lists, int first, int end, std::vector<Result> &out);

  explicit FirstLettersAhead(Compute compute)
      : compute_(compute), view_(CaptureWindowView()), last_(maxInitPstn), lists_(initLists),
        size_(std::max((maxInitPstn + kPieces - 1) / kPieces, kLeastLetters)),
        pieces_((maxInitPstn + size_ - 1) / size_) {
    if (maxInitPstn < kAheadLetters) return;
    ahead_.emplace(pieces_);
    if (!ahead_->Active()) {
      ahead_.reset();
      return;
    }
    try {
      results_.resize(static_cast<size_t>(pieces_));
    } catch (const std::bad_alloc &) {
      ahead_.reset();
      return;
    }
    ahead_->Start(
        pieces_, kLead,
        [this](int piece) {
          const int first = 1 + piece * size_;
          compute_(lists_, first, std::min(first + size_, last_ + 1), results_[static_cast<size_t>(piece)]);
        },
        [this](const std::function<void()> &loop) {
          ApplyWindowView(view_);
          KnownRunScope knownRuns;
          loop();
        });
  }

  bool Active() const { return ahead_.has_value(); }
  // First letters per piece: all of them when none is handled ahead.
  int PieceSize() const { return ahead_ ? size_ : last_; }
  // True when a helper handled the runs of the piece that starts at first
  // letter a: their results are moved to `out`.
  bool Take(int a, std::vector<Result> &out) {
    if (!ahead_) return false;
    const int piece = (a - 1) / size_;
    if (!ahead_->Take(piece)) return false;
    out = std::move(results_[static_cast<size_t>(piece)]);
    return true;
  }

 private:
  Compute compute_;
  WindowView view_;  // the window's letters and values, for the helpers
  int last_;
  RepNode **lists_;
  int size_;  // first letters per piece
  int pieces_;
  std::vector<std::vector<Result>> results_;  // by piece
  std::optional<ChunksAhead> ahead_;          // last: its helpers end before the rest goes
};
