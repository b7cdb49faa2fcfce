// The copying of runs into the s-factors of a long window on the helpers of
// the run. The copying into a factor reads the start lists at the factor's
// earlier occurrence and puts copies in front of the lists at the factor's
// own positions; the lists at a position change only while the factor that
// holds it is copied. So the factors whose earlier occurrence lies in
// factors already copied can be read ahead of their turn: the helpers take
// batches of factors in order and walk their source lists (the reads far
// apart that cost the copying its time) into a note of the copies to make,
// and the window's thread goes through the factors strictly in order, making
// the records of the noted copies as the one-thread walk makes them, or
// copying a factor itself where no note was taken. Every record is made on
// the window's thread, in the one-thread order, with its record function, so
// the lists, the records' memory and a failure are those of one thread.
#pragma once

#include "common/repnode.h"

// The copying into one factor: each start s of first..last takes, from the
// start list at s - shift, the records up to the first one that ends at
// endBound or further, and puts them, in that order and moved shift places
// on, in front of the list at s. The factor holds the positions up to
// `bound` (from the bound of the factor before it on); first > last when it
// takes no copies.
struct FactorCopy {
  int first;
  int last;
  int shift;
  int endBound;
  int bound;
};

// One copy noted on a helper: the record (period, start, end) to make.
struct NotedCopy {
  int start;
  int period;
  int end;
};

// What the copying of one search asks of its factors.
class FactorCopier {
 public:
  // Factor i; on the helpers too, so it reads nothing of the thread's own
  // window state.
  virtual FactorCopy Factor(int i) const = 0;
  // The one-thread copying into factor i, on the window's thread.
  virtual void CopyHere(int i) = 0;
  // Makes the records of the copies from .. to (into one factor, by start)
  // and puts those of each start, in order, in front of its list, on the
  // window's thread.
  virtual void MakeCopies(const NotedCopy *from, const NotedCopy *to) = 0;

 protected:
  ~FactorCopier() = default;
};

// Copies into the factors from .. to of the window's start lists `lists`
// (`letters` long) in order, on the helpers the budget gives. False, with
// nothing done, when no helper is free: the caller then takes its one-thread
// walk, as it does for a window too short for the helpers to gain anything.
bool CopyFactorsOnHelpers(RepNode **lists, int letters, int from, int to, FactorCopier &copier);
