// Loops of a window computed ahead on idle threads. The window's thread
// walks the pieces of a loop in order and changes the window's state only
// there; helpers borrowed from the budget (common/parallel.h) compute the
// pieces ahead of it into places of their own, and the window's thread
// takes each piece's result when it reaches it. What a helper computes for
// a piece is a pure function of state that the window's thread does not
// change before it takes that piece, so a result taken is the one the
// window's thread would have computed there.
//
// Each piece runs on its helper through RunAsHelper: a piece whose
// computing would write or end the run (memory that cannot be had) is left
// to the window's thread, which does it at its place in the loop, as one
// thread does, and so is every piece no helper reached. A helper that left
// a piece takes no other.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "common/repnode.h"

// Windows from this length on compute loops ahead when helpers are free:
// below it, starting the helpers costs more than they save.
constexpr int kAheadLetters = 1 << 17;

class ChunksAhead {
 public:
  // Runs a helper's loop over its pieces (the argument) with what the
  // helper sets up for all of them: the window's views, say.
  using Around = std::function<void(const std::function<void()> &loop)>;

  // Borrows at most `wanted` helpers of the budget; none at -t 1 or when
  // the other jobs hold every thread, and then nothing is computed ahead.
  explicit ChunksAhead(int wanted);
  ChunksAhead(const ChunksAhead &) = delete;
  ChunksAhead &operator=(const ChunksAhead &) = delete;
  // Pieces not yet reached are nobody's; waits for the helpers and gives
  // them back.
  ~ChunksAhead();

  bool Active() const { return taken_ > 0; }
  // Starts the helpers on pieces 0 .. count - 1, from the first on, at most
  // `lead` pieces past the one the caller takes (what they hold is memory).
  // `compute` writes only into a place of the piece's own.
  void Start(int count, int lead, std::function<void(int)> compute, Around around = {});
  // True when a helper computed piece i (waits while one computes it);
  // false when the caller does it itself. Pieces are taken in order.
  bool Take(int i);

 private:
  void Help();
  // Waits until piece i is within the lead (or the loop is over).
  void WaitForLead(int i);
  enum : int { kOpen, kComputing, kDone, kLeft };
  std::function<void(int)> compute_;
  Around around_;
  int count_ = 0;
  int lead_ = 0;
  int wakeEvery_ = 1;            // the caller's steps between wakings
  std::unique_ptr<std::atomic<int>[]> state_;
  std::atomic<int> next_{0};     // the next piece a helper claims
  std::atomic<int> reached_{0};  // the piece the caller takes next
  int taken_ = 0;                // helpers of the budget
  std::vector<std::jthread> helpers_;
};

// Whether the budget has a helper free now: a hint, as it may be gone when
// it is asked for, or others come back.
bool HelperFreeNow();

// Where a helper may start in a list by period without walking the list
// up to there: a repetition of the list and the end (endPstn) that the
// repetition before it had when the cut was noted.
struct ListCut {
  const RepNode *from;
  int before;
};

// Cuts noted while the lists by period of a stage are built at their
// front, one every kEvery repetitions of a list, when a helper may be free
// to use them. They belong to one array of list heads: each cut's
// repetition stays in its list, in its place, until the stage that takes
// them.
class ListCuts {
 public:
  static constexpr int kEvery = 1 << 13;
  // Starts noting for the lists at `lists`, periods below `bound`; false
  // (and nothing noted) when there is no memory for it.
  bool Start(RepNode *const *lists, int bound);
  // `node` was just put in front of the list of period p (lists of the
  // periods from the bound on are never cut).
  void Pushed(int p, const RepNode *node) {
    const size_t at = static_cast<size_t>(p);
    if (at >= count_.size() || ++count_[at] < kEvery || node->next == nullptr) return;
    count_[at] = 0;
    Note(p, {node->next, node->endPstn});
  }
  // The cuts of period p, last noted first (the list's order), when they
  // were noted for `lists`; otherwise none.
  const std::vector<ListCut> *Of(RepNode *const *lists, int p) const;
  // The cuts of period p noted elsewhere (in the order noted), in place of
  // any noted here.
  void Adopt(int p, std::vector<ListCut> &&cuts);
  // Forgets everything noted.
  void Clear();

 private:
  void Note(int p, ListCut cut);
  RepNode *const *lists_ = nullptr;
  std::vector<int> count_;                 // by period, since the last cut
  std::vector<std::vector<ListCut>> cuts_;  // by period, in the order noted
};

// The cuts of the lists that this thread's stages are building.
extern constinit thread_local ListCuts listCuts;

// A piece of a list by period: the repetitions from `from` (the list's
// head when `head`) up to `stop` (not included; nullptr: the list's end).
struct ListPiece {
  int period;
  bool head;
  int before;  // when not the head: the end of the repetition before `from`
  const RepNode *from;
  const RepNode *stop;
};

// The lists of a level by period, periods low .. bound - 1, which the
// window's thread walks from the largest period down, taking out the list
// of each period as it reaches it, each list in its order: cut into pieces
// where listCuts has cuts for these lists, one piece per list otherwise.
// For each piece `compute` makes ahead, from the list as it stands, what
// the walk will do with its repetitions, in the walk's order.
template <class Entry>
class PeriodsAhead {
 public:
  using Compute = void (*)(const ListPiece &piece, std::vector<Entry> &out);
  PeriodsAhead(RepNode *const *lists, int low, int bound, Compute compute, ChunksAhead::Around around)
      : compute_(compute), ahead_(bound - low) {
    if (!ahead_.Active() || !Cut(lists, low, bound)) return;
    try {
      made_.resize(pieces_.size());
    } catch (const std::bad_alloc &) {
      pieces_.clear();
      return;
    }
    ahead_.Start(
        static_cast<int>(pieces_.size()), kLead,
        [this](int i) { compute_(pieces_[static_cast<size_t>(i)], made_[static_cast<size_t>(i)]); },
        std::move(around));
  }
  bool Active() const { return ahead_.Active() && !pieces_.empty(); }
  // The pieces of period p's list: [First(p), First(p - 1)).
  int First(int p) const { return first_[static_cast<size_t>(p - low_)]; }
  const ListPiece &Piece(int i) const { return pieces_[static_cast<size_t>(i)]; }
  // True when a helper made what the walk does with piece i: moved to `out`.
  bool Take(int i, std::vector<Entry> &out) {
    if (!ahead_.Take(i)) return false;
    out = std::move(made_[static_cast<size_t>(i)]);
    return true;
  }

 private:
  // Pieces the helpers may hold ahead of the one taken.
  static constexpr int kLead = 64;
  // Cuts the nonempty lists into pieces; false when there is no memory.
  bool Cut(RepNode *const *lists, int low, int bound);

  Compute compute_;
  int low_ = 0;
  std::vector<ListPiece> pieces_;
  std::vector<int> first_;  // by period from low_: the first piece of its list
  std::vector<std::vector<Entry>> made_;  // by piece
  ChunksAhead ahead_;  // last: its helpers end before the rest goes
};

// The pieces of the nonempty lists of periods low .. bound - 1, from the
// largest period down, each list in its order; first[p - low + 1] is the
// first piece of period p, first[0] the number of pieces. False when there
// is no memory for them.
bool CutListsByPeriod(RepNode *const *lists, int low, int bound, std::vector<ListPiece> &pieces,
                      std::vector<int> &first);

template <class Entry>
bool PeriodsAhead<Entry>::Cut(RepNode *const *lists, int low, int bound) {
  low_ = low - 1;
  return CutListsByPeriod(lists, low, bound, pieces_, first_);
}
