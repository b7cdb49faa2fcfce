// Scans for the next pair of letters a shift apart that differ, and the
// runs of the window that repeat exactly, remembered while a stage runs
// so that later scans through the same run for a multiple of its period
// jump over it instead of comparing it letter by letter again. Without a
// stage scope the scans compare every pair (eight at a time).
#pragma once

#include <utility>
#include <vector>

struct KnownRun {
  int first;   // first letter
  int end;     // after the last letter; the pair (end, end - period) differs or end is n + 1
  int period;  // smallest period of first..end - 1; the run is at least twice as long
};

class KnownRuns {
 public:
  // Agreeing pairs a scan passes before it looks at the runs.
  static constexpr int kAhead = 32;
  // letters[1..n] are the window letters.
  KnownRuns(const char *letters, int n) : s_(letters), n_(n) {}
  // First y in [x, end) whose letter differs from the letter p before it; end
  // when there is none. Reads letters x - p .. end - 1 at most.
  int NextDiffering(int x, int end, int p);
  // Last y in (lo, y0] whose letter differs from the letter p before it; lo
  // when there is none. Reads letters lo + 1 - p .. y0 at most.
  int PrevDiffering(int y0, int lo, int p);
  // A remembered run holding the letters a..b - 1, or nullptr.
  const KnownRun *Holding(int a, int b);
  const char *Letters() const { return s_; }
  int Length() const { return n_; }

 private:
  // A remembered run that holds the pairs (y, y - p) from y on, with a
  // period that divides p.
  const KnownRun *Covering(int y, int p);
  // The letters x - p .. y - 1 repeat with period p: remember the run
  // around them when it is long enough to be met again.
  void Remember(int x, int y, int p);
  // The letters x .. x + kAhead - 1 have the period d <= kShortPeriods:
  // remember the run of period d around them.
  void RememberShort(int x, int d);
  // Files the run first..end - 1 of the given smallest period, unless it
  // is known.
  void Keep(int first, int end, int period);
  const KnownRun *Find(int from, int to, int p);
  // A remembered run of period at most kAhead holding from..to - 1 (with
  // the given period when `period` is not 0), or nullptr.
  const KnownRun *FindShort(int from, int to, int period);
  // The pairs (z, z - p) agree for z in [x, x + kAhead): when both sides lie
  // in runs of one short period, they agree on up to the first end of
  // the two; that bound, or x + kAhead when there are no such runs.
  int AgreeThroughKnownRuns(int x, int p);
  // The pairs (z, z - p) agree for z in (y0 - kAhead, y0]: the mirror image,
  // the lowest z down to which they agree, or y0 - kAhead + 1.
  int AgreeBackThroughKnownRuns(int y0, int p);
  template <class Holds>
  const KnownRun *FindBy(int lastLetter, Holds holds);
  void File(int block, int k);

  const char *s_;
  int n_;
  std::vector<KnownRun> known_;
  // KnownRuns by the blocks of 64 letters they reach into: the first link of
  // each block (-1: none), and per link the run and the next link.
  std::vector<int> blockHead_;
  std::vector<std::pair<int, int>> links_;
  int longest_ = 0;  // length of the longest run
  int last_ = -1;    // the latest run found or used
};

// The known runs of the stage that runs on this thread, nullptr outside a stage
// scope.
extern constinit thread_local KnownRuns *stageKnownRuns;

// Remembers runs of the current window while it lives.
class KnownRunScope {
 public:
  KnownRunScope();
  ~KnownRunScope();
  KnownRunScope(const KnownRunScope &) = delete;
  KnownRunScope &operator=(const KnownRunScope &) = delete;

 private:
  KnownRuns runs_;
  KnownRuns *outer_;
};

// The first y in [x, end) with letters[y] != letters[y - p] (seq_original1),
// through the stage's runs when a scope is open; end when none.
int NextDifferingPair(int x, int end, int p);
// The last y in (lo, y0] with letters[y] != letters[y - p]; lo when none.
int PrevDifferingPair(int y0, int lo, int p);
// Smallest period of the letters a..b - 1 of seq_original1 (prefix function).
int SmallestPeriod(int a, int b);
