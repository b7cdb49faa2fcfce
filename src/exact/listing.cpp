#include "exact/listing.h"
#include "common/streams.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "exact/extension.h"
#include "exact/maxreps.h"
#include "exact/sorting.h"
#include "indels/seeds.h"
#include "report/format.h"

namespace {

// The letter after the window is still as read, possibly in another case
// than the window's letters, so two letters match whatever their case.  A zero
// or an ambiguous base outside the window matches no letter.
bool SameBase(unsigned char a, unsigned char b) {
  return a != 0 && std::tolower(a) == std::tolower(b);
}

// A run at the window's first letter that goes on to the left of the window.
bool ContinuesLeft(const RepNode *run) {
  return SameBase(prevLetterCheck, static_cast<unsigned char>(seq_original1[run->period]));
}

// A run at the window's last letter that goes on past the window.
bool ContinuesRight(const RepNode *run) {
  return run->endPstn >= lenWrd &&
         SameBase(static_cast<unsigned char>(seq_original[lenWrd - run->period]), nextLetterCheck);
}

// The run x[init..end-1] also has a period below minperiod.
bool HasSmallerPeriod(int init, int end) {
  if (minperiod < 2) return false;
  int len = end - init;
  int *A = computeLIx(seq_original + init, len, +1, minperiod);
  bool smaller = false;
  for (int d = 1; d < minperiod && !smaller; ++d) smaller = d + A[d] >= len;
  QuarnFree(A);
  return smaller;
}

// With -indels: the run starting at entry s as a seed of the stage, before
// any filter of the listing, unless it goes on into the previous window
// (which has it whole) or runs fewer than kMinSeedTail letters past its
// first copy.
void NoteRunSeed(int s, const RepNode *run) {
  if (s == 0 && ContinuesLeft(run)) return;
  if (run->endPstn - run->initPstn - run->period < indels::kMinSeedTail) return;
  indels::NoteSeed(run->initPstn, run->endPstn, run->period);
}

// Outside the last window only runs starting at positions 1..step are handled;
// the next window starts step letters later and covers the rest.
void SetListingLimit() {
  if (!LastWindow) maxIntPtr = step - 1;
}

// Releases the runs beyond the listing limit and the list array itself.
// With -indels the runs beyond the limit are seeds first: a repetition with
// indels that starts within the limit may have its longer pieces beyond it.
void ReleaseSortedLists() {
  for (int s = maxIntPtr + 1 < 0 ? 0 : maxIntPtr + 1; s <= lenWrd + 1; ++s) {
    if (indelsWanted)
      for (const RepNode *run = sortedLists[s]; run != nullptr; run = run->next) NoteRunSeed(s, run);
    FreeRepList(sortedLists[s]);
  }
  QuarnFree(sortedLists);
  sortedLists = nullptr;
  presortLists = nullptr;
}

// Hands the runs starting at entry s over to allReps, last run first tested
// against the window's end.
void SaveEntry(int s) {
  RepNode *run = sortedLists[s];
  sortedLists[s] = nullptr;
  while (run != nullptr) {
    RepNode *next = run->next;
    if (indelsWanted) NoteRunSeed(s, run);
    if (s == 0 && ContinuesLeft(run)) {
      FreeRepNode(run);
    } else if (next == nullptr && ContinuesRight(run)) {
      FreeRepNode(run);
      tooBigReps = 1;
    } else if (check_mrepeat(run)) {
      run->next = allReps[run->period];
      allReps[run->period] = run;
    } else {
      FreeRepNode(run);
    }
    run = next;
  }
}

}  // namespace

void Showquarn() {
  SetListingLimit();
  for (int s = 0; s <= maxIntPtr; ++s) {
    RepNode *run = sortedLists[s];
    // Most entries are empty: they are only read.
    if (run == nullptr) continue;
    sortedLists[s] = nullptr;
    while (run != nullptr) {
      RepNode *next = run->next;
      if (indelsWanted) NoteRunSeed(s, run);
      if (s == 0 && ContinuesLeft(run)) {
        // belongs to the previous window
      } else if (ContinuesRight(run)) {
        tooBigReps = 1;
      } else {
        print_mrepeat(run->initPstn, run->endPstn, run->period);
      }
      FreeRepNode(run);
      run = next;
    }
  }
  ReleaseSortedLists();
}

void print_mrepeat(int init, int end, int period) {
  int len = end - init;
  if (HasSmallerPeriod(init, end)) return;
  if (len < minsize || len > maxsize) return;
  if (static_cast<float>(len) / static_cast<float>(period) < minexponent) return;
  print_score(init + 1, end, len, period, 0.0f);
}

void Savequarn() {
  allReps = NewListArray(oldPerBnd);
  if (allReps == nullptr) {
    WriteFailure("Error: Not enough memory for storing exact repeats\n");
    EndRun(status::kNoMemoryWindow, Closing::Window);
  }
  SetListingLimit();
  for (int s = maxIntPtr; s >= 0; --s) SaveEntry(s);
  ReleaseSortedLists();
}

int check_mrepeat(RepNode *run) {
  run->initPstn += 1;
  run->endPstn += 1;
  return HasSmallerPeriod(run->initPstn - 1, run->endPstn - 1) ? 0 : 1;
}
