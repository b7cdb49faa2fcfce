/*
 * Runs the approximate search of one window: the exact search and factorization come first, then
 * the error levels, then the final listing. Each level is a search that leaves its repetitions by
 * period in perLists, followed by an assembly that consumes and frees that array, so AssembleLevel
 * may only follow a SearchLevel that returned 1.
 */
#include "approximate/mismatch.h"
#include "common/streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "approximate/global_factors.h"
#include "approximate/levels.h"
#include "approximate/mainstage.h"
#include "approximate/runs.h"
#include "approximate/second_type.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/known_runs.h"
#include "common/params.h"
#include "common/window.h"
#include "exact/sorting.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"
#include "report/check.h"
#include "report/listing_approx.h"
#include "report/score.h"
#include "approximate/state.h"


namespace {

// The scratch of the block scan, which outlives it only until the level ends.
void ReleaseBlockScratch() {
  QuarnFree(subRepEnd);
  subRepEnd = subRepBgn = nullptr;
  QuarnFree(radFact);
  radFact = nullptr;
}

}  // namespace

void mismatchProgram(char *window, int n) {
  maxreps(window, n);
  seq_working_copy = window - 1;
  maxPer = (LastWindow ? n : step) / 2;
  if (verbose >= 1) std::fprintf(Out(), "Maximal possible period of repeats is %d\n\n", maxPer);

  guessDepth(n);
  FACTYPE = 0;
  QuarnFree(FactorizeforGDR());
  QuarnFree(seq_factor_copy);
  seq_factor_copy = nullptr;

  RunErrorLevels();

  QuarnFree(copyEnds);
  copyEnds = nullptr;
  QuarnFree(factorEnds);
  factorEnds = nullptr;

  Per2InitLists();
  showByInit();
}

int FixNumErrProgram() {
  if (!SearchLevel()) return 0;
  AssembleLevel();
  return 1;
}

int SearchLevel() {
  const int k = maxNumErr;
  minPer = minperiod;
  // minPer restarts from minperiod at each level and is raised as k grows: k = 3 with minperiod 4
  // gives 6.
  if (2 * k > minPer) minPer = 2 * k;
  if (k + 1 > minPer) minPer = k + 1;
  const std::int64_t doubled = SetDblMinPer(minPer);
  maxNumErr2 = k + 2;
  if (lenWrd < doubled || numFact < k + 2) {
    std::fprintf(Out(), "Warning: resolution is too big for this sequence\n");
    return 0;
  }

  ComputeGlobalFactors();
  {
    KnownRunScope knownRuns;
    mainstage();
  }
  EmergSortFirstTypeRepeats();
  FindSecondTypeRepeats();
  // Without memory for a second array, the fallback regroups the lists inside sortedLists itself
  // and shrinks it into perLists.
  perLists = NewListArray(actPerBnd);
  if (perLists != nullptr)
    SortAllRepeats();
  else
    EmergSortAllRepeats();
  ReleaseBlockScratch();
  return 1;
}

void AssembleLevel() {
  // Other windows drop repetitions starting at step or later, which the next window handles, and
  // carry over periods of runs reaching far enough into the shared stretch.
  if (LastWindow)
    FindAllRuns();
  else
    FindAllStepRuns();
  CheckQuarnPeriod();
  CheckRepeatScore();
  AddNewReps();
}
