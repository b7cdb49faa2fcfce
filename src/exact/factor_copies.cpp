#include "exact/factor_copies.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "common/parallel.h"

namespace {

// Factors per batch, the piece a helper takes at a time, and the letters of
// a batch's factors from which it ends before that: what a factor costs to
// note grows with its letters, and a batch far longer than the others keeps
// the window's thread waiting for it while the helpers wait for room.
constexpr int kBatchFactors = 256;
constexpr long kBatchLetters = 8192;
// Batches noted ahead of the window's thread, per thread: each has a slot of
// its own until that thread has made its records.
constexpr int kSlotsPerThread = 4;
// The copies one slot holds at most: a factor with more is copied by the
// window's thread itself. The slots of a window hold at most one copy per
// kLettersPerCopy letters, and each slot this many at least.
constexpr int kLettersPerCopy = 8;
constexpr std::size_t kLeastSlotCopies = std::size_t{1} << 13;
// The source lists of the factor this many ahead are asked for, and their
// first records for the one kRecordAhead ahead.
constexpr int kListAhead = 16, kRecordAhead = 8;
// Factors ahead of the window's thread whose notes it asks for, and whose
// start lists.
constexpr int kNotesAhead = 8, kListsAhead = 4;
// Starts ahead in a factor whose source list's first record is asked for.
constexpr int kStartsAhead = 32;
// The window's thread tells the helpers how far the lists are final every
// this many factors: each time costs it the cache line that the helpers
// read it from.
constexpr int kDoneEvery = 32;

// The window's thread waits for a helper that notes the batch it needs, not
// for long: it spins, then gives up the processor in turns.
void WaitForHelper(int &turns) {
  constexpr int kPauses = 64;
  if (turns++ < kPauses) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

// A helper that is a whole ring of slots ahead waits for the window's thread
// to free one: it sleeps, since spinning there slows the window's thread.
void WaitForWindow() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

enum BatchState : int {
  kFree,    // nobody has taken it yet
  kNoting,  // a helper notes its copies
  kNoted,   // noted: the window's thread makes the records
  kOwn,     // the window's thread copies it itself
};

// Where the copies noted for one factor lie in its slot; begin -1: the
// factor was not noted.
struct NotedRange {
  std::ptrdiff_t begin, end;
  int bound;  // the factor's
};

// The copies noted for one batch, and those of each of its factors.
struct Slot {
  std::unique_ptr<NotedCopy[]> copies;  // room, left unwritten until used
  std::vector<NotedRange> factors;
  std::vector<int> later;  // factors whose sources were not ready at first
  std::size_t used = 0;
};

class Copying {
 public:
  Copying(RepNode **lists, int from, int to, int slots, std::size_t slotCopies, FactorCopier &copier)
      : lists_(lists),
        to_(to),
        starts_(BatchStarts(from, to, copier)),
        batches_(static_cast<int>(starts_.size()) - 1),
        states_(new std::atomic<int>[static_cast<std::size_t>(batches_)]),
        slots_(static_cast<std::size_t>(slots)),
        room_(slotCopies),
        copier_(copier) {
    // The positions before the first factor have their final lists.
    done_.store(copier.Factor(from).first, std::memory_order_relaxed);
    for (int b = 0; b < batches_; ++b) states_[b].store(kFree, std::memory_order_relaxed);
    for (Slot &slot : slots_) {
      slot.copies = std::make_unique_for_overwrite<NotedCopy[]>(slotCopies);
      slot.factors.resize(kBatchFactors);
      slot.later.reserve(kBatchFactors);
    }
  }

  // The window's thread: every batch in order.
  void Run() {
    for (int b = 0; b < batches_; ++b) {
      int expected = kFree;
      if (states_[b].compare_exchange_strong(expected, kOwn, std::memory_order_acq_rel))
        CopyBatch(b);
      else
        MakeNoted(b);
      replayed_.store(b + 1, std::memory_order_release);
    }
  }

  // A helper: the batches after the last one taken, until none is left.
  void Help(const std::atomic<bool> &stopping) {
    for (;;) {
      const int b = next_.fetch_add(1, std::memory_order_relaxed);
      if (b >= batches_) return;
      const int slots = static_cast<int>(slots_.size());
      // The slot is free once the window's thread is through the batch that
      // had it before.
      while (replayed_.load(std::memory_order_acquire) <= b - slots) {
        if (stopping.load(std::memory_order_acquire)) return;
        WaitForWindow();
      }
      int expected = kFree;
      if (!states_[b].compare_exchange_strong(expected, kNoting, std::memory_order_acq_rel)) continue;
      NoteBatch(b, slots_[static_cast<std::size_t>(b % slots)]);
      states_[b].store(kNoted, std::memory_order_release);
    }
  }

 private:
  // The first factor of each batch, and one past the last.
  static std::vector<int> BatchStarts(int from, int to, const FactorCopier &copier) {
    std::vector<int> starts{from};
    long letters = 0;
    for (int i = from; i <= to; ++i) {
      const FactorCopy f = copier.Factor(i);
      if (f.first <= f.last) letters += f.last - f.first + 1;
      if (i == to || i + 1 - starts.back() == kBatchFactors || letters >= kBatchLetters) {
        starts.push_back(i + 1);
        letters = 0;
      }
    }
    return starts;
  }
  int First(int b) const { return starts_[static_cast<std::size_t>(b)]; }
  int Last(int b) const { return starts_[static_cast<std::size_t>(b) + 1] - 1; }

  // Factor i of batch b is done: the lists of its positions are final.
  void Done(int b, int i, int bound) {
    if ((i - First(b)) % kDoneEvery == kDoneEvery - 1 || i == Last(b)) done_.store(bound + 1, std::memory_order_release);
  }

  // Asks for the heads of the source lists of factor f, the first and the
  // last.
  void AskForSources(const FactorCopy &f) const {
    if (f.first > f.last) return;
    __builtin_prefetch(&lists_[f.first - f.shift]);
    __builtin_prefetch(&lists_[f.last - f.shift]);
  }

  void CopyBatch(int b) {
    for (int i = First(b); i <= Last(b); ++i) {
      if (i + kListAhead <= to_) AskForSources(copier_.Factor(i + kListAhead));
      if (i + kRecordAhead <= to_) {
        const FactorCopy ahead = copier_.Factor(i + kRecordAhead);
        if (ahead.first <= ahead.last) __builtin_prefetch(lists_[ahead.first - ahead.shift]);  // null is ignored
      }
      const FactorCopy f = copier_.Factor(i);
      if (f.first <= f.last) copier_.CopyHere(i);
      Done(b, i, f.bound);
    }
  }

  void MakeNoted(int b) {
    for (int turns = 0; states_[b].load(std::memory_order_acquire) != kNoted;) WaitForHelper(turns);
    const Slot &slot = slots_[static_cast<std::size_t>(b % static_cast<int>(slots_.size()))];
    const NotedCopy *const copies = slot.copies.get();
    const NotedRange *const factors = slot.factors.data();
    const int count = Last(b) - First(b) + 1;
    for (int k = 0; k < count; ++k) {
      // The notes lie in the cache of the helper that wrote them, and the
      // lists they go in front of far apart: the notes of a factor further
      // on are asked for, and the lists of one nearer, whose notes are here.
      if (k + kNotesAhead < count && factors[k + kNotesAhead].begin >= 0) {
        const NotedCopy *ahead = copies + factors[k + kNotesAhead].begin;
        __builtin_prefetch(ahead);
        __builtin_prefetch(reinterpret_cast<const char *>(ahead) + 64);
      }
      if (k + kListsAhead < count && factors[k + kListsAhead].begin < factors[k + kListsAhead].end) {
        const NotedRange &ahead = factors[k + kListsAhead];
        __builtin_prefetch(&lists_[copies[ahead.begin].start], 1);
        __builtin_prefetch(&lists_[copies[ahead.end - 1].start], 1);
      }
      const NotedRange &range = factors[k];
      if (range.begin < 0)
        copier_.CopyHere(First(b) + k);
      else if (range.begin < range.end)
        copier_.MakeCopies(copies + range.begin, copies + range.end);
      Done(b, First(b) + k, range.bound);
    }
  }

  // Notes the copies of batch b into `slot`. A factor whose sources are not
  // all final yet is tried again once the others are noted, and left to the
  // window's thread if they are still not final then; so is a factor that
  // reads lists of its own batch (they are not final before the batch is
  // made) or of itself (an occurrence that overlaps the factor, which is
  // rare).
  void NoteBatch(int b, Slot &slot) {
    slot.used = 0;
    slot.later.clear();
    const int batchBegin = copier_.Factor(First(b)).first;
    int done = 0;  // the last value of done_ read
    for (int i = First(b); i <= Last(b); ++i) {
      if (i + kListAhead <= Last(b)) AskForSources(copier_.Factor(i + kListAhead));
      NotedRange &range = slot.factors[static_cast<std::size_t>(i - First(b))];
      const FactorCopy f = copier_.Factor(i);
      const int reads = f.last - f.shift;  // the last source position
      range = {-1, -1, f.bound};
      if (f.first > f.last)
        range = {0, 0, f.bound};
      else if (reads >= batchBegin)
        continue;
      else if (!Final(reads, done))
        slot.later.push_back(i);
      else
        range = NoteFactor(f, slot);
    }
    for (const int i : slot.later) {
      const FactorCopy f = copier_.Factor(i);
      if (Final(f.last - f.shift, done)) slot.factors[static_cast<std::size_t>(i - First(b))] = NoteFactor(f, slot);
    }
  }

  // Whether the list at `position` is final. `done` is a value of done_
  // read before (done_ only grows); done_ is read again only when that is
  // too low, since each read costs the window's thread the line back.
  bool Final(int position, int &done) const {
    if (position < done) return true;
    done = done_.load(std::memory_order_acquire);
    return position < done;
  }

  // Notes the copies into factor f (whose sources lie before it, in final
  // lists) at the end of the slot, where they then lie; begin -1, with
  // nothing noted, when they do not fit.
  NotedRange NoteFactor(const FactorCopy &f, Slot &slot) {
    const std::size_t begin = slot.used;
    NotedCopy *const copies = slot.copies.get();
    std::size_t used = begin;
    for (int s = f.first; s <= f.last; ++s) {
      if (s + kStartsAhead <= f.last) __builtin_prefetch(lists_[s + kStartsAhead - f.shift]);  // null is ignored
      for (const RepNode *source = lists_[s - f.shift]; source != nullptr && source->endPstn < f.endBound;
           source = source->next) {
        if (used == room_) return {-1, -1, f.bound};
        copies[used++] = NotedCopy{s, source->period, source->endPstn + f.shift};
      }
    }
    slot.used = used;
    return {static_cast<std::ptrdiff_t>(begin), static_cast<std::ptrdiff_t>(used), f.bound};
  }

  RepNode **const lists_;
  const int to_;
  const std::vector<int> starts_;
  const int batches_;
  const std::unique_ptr<std::atomic<int>[]> states_;
  std::vector<Slot> slots_;
  const std::size_t room_;  // copies per slot
  FactorCopier &copier_;
  // The next batch a helper takes; the batches the window's thread is
  // through; the positions below done_ have their final lists. Each on a
  // cache line of its own: the window's thread writes the last two.
  alignas(64) std::atomic<int> next_{0};
  alignas(64) std::atomic<int> replayed_{0};
  alignas(64) std::atomic<int> done_{0};
};

}  // namespace

bool CopyFactorsOnHelpers(RepNode **lists, int letters, int from, int to, FactorCopier &copier) {
  if (from > to) return false;
  const int helpers = TakeHelpers(INT_MAX);
  GiveBackHelpers(helpers);
  if (helpers < 1) return false;
  const int slots = kSlotsPerThread * (helpers + 1);
  const std::size_t slotCopies =
      std::max(kLeastSlotCopies, static_cast<std::size_t>(letters) / kLettersPerCopy / static_cast<std::size_t>(slots));
  std::unique_ptr<Copying> copying;
  try {
    copying = std::make_unique<Copying>(lists, from, to, slots, slotCopies, copier);
  } catch (const std::bad_alloc &) {
    return false;
  }
  RunBeside(
      helpers, [&] { copying->Run(); }, [&](const std::atomic<bool> &stopping) { copying->Help(stopping); });
  return true;
}
