#include "common/range_search.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/parallel.h"
#include "common/params.h"
#include "common/repnode.h"
#include "common/window.h"

constinit thread_local std::vector<CapturedRecord> *capturedRecords = nullptr;
// Below a million letters the searches take a fraction of a second on one
// thread, and ranges of 64k letters keep each a few milliseconds long.
constinit thread_local int rangeSearchLetters = 1000000;
constinit thread_local int rangeLetters = 1 << 16;

void CaptureRecord(int period, int initPstn, int endPstn) {
  capturedRecords->push_back({period, initPstn, endPstn});
}

namespace {

// Ranges a helper may search ahead of the window's thread, per thread of
// the search: what the buffers hold at a time.
constexpr int kAheadPerThread = 4;

enum RangeState : int {
  kOpen,       // nobody has taken it
  kOwn,        // the window's thread searches it
  kSearching,  // a helper searches it
  kCaptured,   // its records wait in the buffer
  kAbandoned,  // the window's thread searches it again
};

struct Range {
  int from = 0, to = 0;  // units
  std::atomic<int> state{kOpen};
  std::vector<CapturedRecord> records;
  int endPeriod = 0;  // Period where the range left it
};

// Ranges of about rangeLetters letters each, by the positions of their
// first units; none empty.
std::vector<int> Cuts(const RangeSearch &s) {
  std::vector<int> cuts{0};
  const int step = std::max(rangeLetters, 1);
  long next = static_cast<long>(s.positions[0]) + step;
  for (int u = 1; u < s.units; ++u) {
    const int at = s.positions[static_cast<long>(u) * s.stride];
    if (at < next) continue;
    cuts.push_back(u);
    next = static_cast<long>(at) + step;
  }
  cuts.push_back(s.units);
  return cuts;
}

class Section {
 public:
  Section(const RangeSearch &s, std::vector<Range> &ranges) : s_(s), ranges_(ranges) {}
  Section(const Section &) = delete;
  Section &operator=(const Section &) = delete;
  // The helpers stop at their next range and are waited for, also when
  // the window's thread leaves by an exception.
  ~Section() {
    stop_.store(true);
    cursor_.store(static_cast<int>(ranges_.size()));
    cursor_.notify_all();
    for (std::jthread &t : helpers_) t.join();
  }

  void Start(int helpers) {
    ahead_ = kAheadPerThread * (helpers + 1);
    wakeEvery_ = ahead_ / 4 > 1 ? ahead_ / 4 : 1;
    try {
      helpers_.reserve(static_cast<size_t>(helpers));
      for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { s_.onHelper([this] { Help(); }); });
    } catch (const std::system_error &) {
      // Fewer helpers: the window's thread searches what they would have.
    } catch (const std::bad_alloc &) {
    }
  }

  // The ranges in order on the window's thread.
  void Walk() {
    for (int r = 0; r < static_cast<int>(ranges_.size()); ++r) {
      cursor_.store(r);
      // The helpers waiting to be within reach are woken when the cursor
      // has moved on by a quarter of the reach, not at every range: each
      // waking is a system call and a thread switch.
      if (r % wakeEvery_ == 0) cursor_.notify_all();
      Range &range = ranges_[static_cast<size_t>(r)];
      int state = kOpen;
      if (!range.state.compare_exchange_strong(state, kOwn)) {
        while ((state = range.state.load()) == kSearching) range.state.wait(kSearching);
      }
      if (state != kCaptured) {
        s_.search(range.from, range.to);
        continue;
      }
      // The lists the records go into lie far apart in a window-long
      // array: each record's is asked for some records before it is made.
      constexpr size_t kFetchAhead = 8;
      const std::vector<CapturedRecord> &records = range.records;
      for (size_t j = 0; j < records.size(); ++j) {
        if (s_.fetch != nullptr && j + kFetchAhead < records.size()) s_.fetch(records[j + kFetchAhead]);
        const CapturedRecord &c = records[j];
        Period = c.period;
        s_.record(c.initPstn, c.endPstn);
      }
      Period = range.endPeriod;
      std::vector<CapturedRecord>().swap(range.records);
    }
  }

 private:
  // A helper takes the ranges in order, each at most `ahead_` ranges past
  // the one the window's thread is at; it stops at the first range it could
  // not search quietly, since what it keeps from range to range (the runs
  // it remembers) may be left half made.
  void Help() {
    for (;;) {
      const int r = next_.fetch_add(1);
      if (r >= static_cast<int>(ranges_.size())) return;
      for (int at = cursor_.load(); r - at >= ahead_ && !stop_.load(); at = cursor_.load()) cursor_.wait(at);
      if (stop_.load()) return;
      Range &range = ranges_[static_cast<size_t>(r)];
      int state = kOpen;
      if (!range.state.compare_exchange_strong(state, kSearching)) continue;
      capturedRecords = &range.records;
      const bool quiet = RunAsHelper([&] {
        s_.search(range.from, range.to);
        range.endPeriod = Period;
      });
      capturedRecords = nullptr;
      if (!quiet) std::vector<CapturedRecord>().swap(range.records);
      range.state.store(quiet ? kCaptured : kAbandoned);
      range.state.notify_all();
      if (!quiet) return;
    }
  }

  const RangeSearch &s_;
  std::vector<Range> &ranges_;
  std::vector<std::jthread> helpers_;
  std::atomic<int> next_{0};    // the next range for a helper
  std::atomic<int> cursor_{0};  // the range the window's thread is at
  std::atomic<bool> stop_{false};
  int ahead_ = 0;
  int wakeEvery_ = 1;
};

}  // namespace

void SearchRanges(const RangeSearch &s) {
  if (verbose != 0 || lenWrd < rangeSearchLetters || s.units < 2) return s.search(0, s.units);
  // About one helper a range past the first.
  const int helpers = TakeHelpers(lenWrd / std::max(rangeLetters, 1));
  if (helpers == 0) return s.search(0, s.units);
  struct GiveBack {
    int count;
    ~GiveBack() { GiveBackHelpers(count); }
  } giveBack{helpers};
  std::vector<Range> ranges;
  try {
    const std::vector<int> cuts = Cuts(s);
    ranges = std::vector<Range>(cuts.size() - 1);
    for (size_t r = 0; r + 1 < cuts.size(); ++r) {
      ranges[r].from = cuts[r];
      ranges[r].to = cuts[r + 1];
    }
  } catch (const std::bad_alloc &) {
    return s.search(0, s.units);
  }
  Section section(s, ranges);
  section.Start(std::min(helpers, static_cast<int>(ranges.size()) - 1));
  section.Walk();
}
