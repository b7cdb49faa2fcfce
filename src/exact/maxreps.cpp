/*
 * Carries one window through the exact search. The letters are recoded and factorized, runs found
 * around the factor boundaries are gathered in lists, sorted by start and extended with copies
 * taken from earlier factor occurrences, then listed or handed over by period. The stages share
 * their data through window globals, so their order is fixed: the copying reads the sorted lists
 * and afterwards frees the factor arrays.
 */
#include "exact/maxreps.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "common/range_search.h"
#include "encoding/recode.h"
#include "exact/extension.h"
#include "exact/listing.h"
#include "exact/sorting.h"
#include "factorization/factorize.h"

namespace {

// The first-type search: mainrepets at the inner boundaries B[1] .. B[m - 1]
// (on the helpers of the run in a long window), finalrepets at the end.
void SearchFactorBoundaries(const int *B, int m) {
  RangeSearch s;
  s.units = m - 1;
  s.positions = B + 1;
  s.stride = 1;
  // Units count from 0 but boundaries from 1, so the range from..to covers B[from + 1] .. B[to].
  // With m = 4 the units 0..3 give i = 1, 2, 3, and finalrepets takes B[3] and B[4].
  s.search = [B](int from, int to) {
    for (int i = from + 1; i <= to; ++i) {
      if (verbose >= 1) std::fprintf(Out(), " s-fact: [%d, %d]\n", B[i], B[i + 1]);
      mainrepets(B[i - 1], B[i], B[i + 1]);
    }
  };
  // The window state is per thread, so a helper must take on this thread's view before it
  // searches.
  const WindowView view = CaptureWindowView();
  s.onHelper = [&view](const std::function<void()> &work) {
    ApplyWindowView(view);
    work();
    ReleaseExtArrays();
  };
  s.record = NewFirstTypeExactRepeat;
  s.fetch = FetchFirstTypeList;
  SearchRanges(s);
  finalrepets(B[m - 1], B[m]);
}

}  // namespace

void maxreps(char *window, int n) {
  seq_original = window;
  seq_original1 = window - 1;
  lenWrd = n;
  if (verbose >= 2) {
    std::fprintf(Out(), "input : %s\n", window);
    std::fprintf(Out(), "length : %d\n", n);
  }
  int h = LastWindow ? n / 2 : step / 2;
  maxPer = h < maxperiod ? h : maxperiod;
  if (verbose >= 1) std::fprintf(Out(), "Maximal possible period of repeats is %d\n\n", maxPer);

  seq_factor_copy = static_cast<unsigned char *>(QuarnMalloc(static_cast<size_t>(n) + 2));
  if (seq_factor_copy == nullptr) {
    EndRunNoMemoryForRepetitions(Err(), status::kNoMemoryWindow, Closing::Window);
  }
  seq_factor_copy[0] = 0;
  // The first letter alone picks the recoding for the whole window.
  if (static_cast<signed char>(window[0]) < 'a')
    RecodeCapSeq(n);
  else
    RecodeSmalSeq(n);
  if (verbose >= 2) {
    std::fprintf(Out(), "recoded seq: ");
    for (int i = 1; i <= n; ++i) std::fprintf(Out(), "%1d", seq_factor_copy[i]);
    std::fprintf(Out(), "\n");
  }

  FACTYPE = 1;
  guessDepth(n);
  FactorRecord *r = FactorizeforGDR();
  // Must come before the second-type search, which frees the factorBgns that ComputePerBound
  // reads.
  if (lim >= 1) {
    ComputePerBound();
  } else {
    QuarnFree(seq_factor_copy);
    seq_factor_copy = nullptr;
  }
  const int m = r->numFact;
  if (verbose >= 1) std::fprintf(Out(), "s-factorization : %d factors\n", m);

  // Entries 0 .. n + 1, since the sorting walks the ends down from n + 1.
  presortLists = NewListArray(static_cast<long>(n) + 2);
  if (presortLists == nullptr) {
    EndRunNoMemoryForRepetitions(Err(), status::kNoMemoryWindow, Closing::Window);
  }
  SearchFactorBoundaries(r->bounds, m);
  if (verbose >= 1) std::fprintf(Out(), "repetitions of type 1 : OK.\n");

  EmergSortFirstTypeRepeats();
  if (verbose >= 1) std::fprintf(Out(), "sorting m-repets of type 1 : OK.\n");
  if (verbose >= 2) std::fprintf(Out(), "now repetitions of type 2 \n");
  FindSecondTypeExactRepeats();
  if (verbose >= 1) std::fprintf(Out(), "finding repetitions of type 2 : OK.\n");
  QuarnFree(r);

  if (lim >= 1)
    Savequarn();
  else
    Showquarn();
}

// Sets oldPerBnd, with which Savequarn sizes allReps, to the widest span of two neighbouring
// factors. Bounds 0, 1, 4, 9, 11 start at 4, then 9 - 1 = 8 replaces it and 11 - 4 = 7 does not.
void ComputePerBound() {
  const int m = numFact;
  const int *B = factorBgns;
  if (m <= 2) {
    WriteFailure("Error: number of errors is too big for this sequence\n"
                 "       (or the sequence has too regular structure)\n"
                 "       Run with a smaller number of errors\n");
    EndRun(status::kTooManyErrors, Closing::Window);
  }
  oldPerBnd = B[2];
  for (int j = 3; j <= m; ++j)
    if (B[j] - B[j - 2] > oldPerBnd) oldPerBnd = B[j] - B[j - 2];
}
