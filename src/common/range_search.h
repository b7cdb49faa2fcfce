// The boundary searches of a long window on the helpers of the run. The
// exact search at the factor boundaries and the block scan of each error
// level go boundary by boundary, each boundary recording what it finds
// through one record function (NewFirstTypeExactRepeat, NewFirstTypeRepeat)
// into the lists by end position. The units of such a search (boundaries,
// global factors) are cut into ranges of about the same number of letters.
// The window's thread walks the ranges in order; helpers search ranges
// ahead of it, and a range searched by a helper touches no list: each call
// of the record function is captured, with its Period, into a buffer of the
// range (less the calls it drops on the window values alone, before it
// reads a list). When the window's thread reaches that range it replays the buffer
// in order through the same record function, so that the lists, the pool
// of records and a failure for want of records come out exactly as one
// thread has them. A range no helper has taken, or whose helper work was
// abandoned (it wrote, ended the run or lacked memory), the window's thread
// searches itself, as one thread does.
//
// What each range starts from: every boundary sets the search inputs it
// reads, and a range sets its cursors from the index of its first unit, so
// that it needs nothing of the range before it but the window and level
// values, which a helper takes over from the window's thread when it
// starts. Period, which a search leaves behind, is set after a replay to
// what the range left it.
#pragma once

#include <functional>
#include <vector>

// A call of a record function, with the Period it read.
struct CapturedRecord {
  int period;
  int initPstn;
  int endPstn;
};

// The buffer of the range this thread searches for another; nullptr: the
// record functions record into the lists.
extern constinit thread_local std::vector<CapturedRecord> *capturedRecords;
// Appends the record to capturedRecords; out of line, so that the record
// functions stay as small as they are without it.
[[gnu::cold, gnu::noinline]] void CaptureRecord(int period, int initPstn, int endPstn);

struct RangeSearch {
  // The units: `units` of them, unit u at letter positions[u * stride],
  // increasing.
  int units;
  const int *positions;
  int stride;
  // Searches the units [from, to) on the calling thread, in order.
  std::function<void(int from, int to)> search;
  // On a helper: sets the window and level values the search reads as the
  // window's thread had them when the search began, gives the helper the
  // scratch of its own the search needs, runs `work`, and gives the scratch
  // back; returns without running it when the scratch cannot be had.
  std::function<void(const std::function<void()> &work)> onHelper;
  // The record function; the replay sets Period before each call.
  void (*record)(int initPstn, int endPstn);
  // Optional: called in the replay some records before the record function
  // is called with the same record, to ask for the memory it will touch.
  void (*fetch)(const CapturedRecord &record) = nullptr;
};

// Searches every unit, in order, on the helpers the budget lends besides
// this thread when the window has at least rangeSearchLetters letters and no
// diagnostics are written (their lines come boundary by boundary); otherwise
// search(0, units) on this thread alone. Leaves Period as one thread leaves
// it.
void SearchRanges(const RangeSearch &s);

// The window length from which the boundary searches take helpers, and the
// letters of one range. Per thread; tests set them low so that the
// windows they search are cut into ranges of a unit or two.
extern constinit thread_local int rangeSearchLetters;
extern constinit thread_local int rangeLetters;
