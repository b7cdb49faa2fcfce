#include "approximate/mismatch.h"

#include <cstdio>
#include <cstdlib>

#include "approximate/global_factors.h"
#include "approximate/mainstage.h"
#include "approximate/runs.h"
#include "approximate/second_type.h"
#include "common/repnode.h"
#include "common/stretches.h"
#include "driver/params.h"
#include "driver/window.h"
#include "exact/sorting.h"
#include "exact/maxreps.h"
#include "factorization/factorize.h"
#include "report/check.h"
#include "report/listing_approx.h"
#include "report/score.h"

int maxNumErr = 0;
int minPer = 0;
int maxNumErr2 = 0;
char *seq_working_copy = nullptr;

namespace {

// The scratch of the block scan, which outlives it only until the level ends.
void ReleaseBlockScratch() {
  std::free(subRepEnd);
  subRepEnd = subRepBgn = nullptr;
  std::free(radFact);
  radFact = nullptr;
}

}  // namespace

void mismatchProgram(char *window, int n) {
  maxreps(window, n);
  seq_working_copy = window - 1;
  maxPer = (LastWindow ? n : step) / 2;
  if (verbose >= 1) std::printf("Maximal possible period of repeats is %d\n\n", maxPer);

  guessDepth(n);
  FACTYPE = 0;
  std::free(FactorizeforGDR());
  std::free(seq_factor_copy);
  seq_factor_copy = nullptr;

  for (maxNumErr = 1; maxNumErr <= lim; ++maxNumErr)
    if (!FixNumErrProgram()) break;

  std::free(copyEnds);
  copyEnds = nullptr;
  std::free(factorEnds);
  factorEnds = nullptr;

  Per2InitLists();
  showByInit();
}

int FixNumErrProgram() {
  const int k = maxNumErr;
  minPer = minperiod;
  if (2 * k > minPer) minPer = 2 * k;
  if (k + 1 > minPer) minPer = k + 1;
  dblMinPer = 2 * minPer;
  maxNumErr2 = k + 2;
  if (lenWrd < dblMinPer || numFact < k + 2) {
    std::printf("Warning: resolution is too big for this sequence\n");
    return 0;
  }

  ComputeGlobalFactors();
  {
    StretchScope stretches;
    mainstage();
  }
  EmergSortFirstTypeRepeats();
  FindSecondTypeRepeats();
  perLists = NewListArray(actPerBnd);
  if (perLists != nullptr)
    SortAllRepeats();
  else
    EmergSortAllRepeats();
  if (LastWindow)
    FindAllRuns();
  else
    FindAllStepRuns();
  CheckQuarnPeriod();
  CheckRepeatScore();
  AddNewReps();
  ReleaseBlockScratch();
  return 1;
}
