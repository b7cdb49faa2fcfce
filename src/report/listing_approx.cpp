#include "report/listing_approx.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "common/level.h"
#include "common/alloc.h"
#include "common/repnode.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "report/check.h"
#include "report/format.h"
#include "report/score.h"
#include "report/state.h"

void Per2InitLists() {
  maxInitPstn = LastWindow ? lenWrd - minperiod : oldPerBnd + step;
  initLists = NewListArray(maxInitPstn);
  if (initLists == nullptr) {
    WriteFailure("Error: Not enough memory for storing repeats\n");
    EndRun(status::kNoMemoryWindow, Closing::Window);
  }
  for (int p = oldPerBnd - 1; p >= minperiod; --p) {
    for (RepNode *run = allReps[p], *next; run != nullptr; run = next) {
      next = run->next;
      if (run->initPstn < 1 || run->initPstn > maxInitPstn) {
        // A start beyond the listing range has no list to go to.
        FreeRepNode(run);
        continue;
      }
      run->next = initLists[run->initPstn - 1];
      initLists[run->initPstn - 1] = run;
    }
  }
  QuarnFree(allReps);
  allReps = nullptr;
}

void showByInit() {
  for (initPos = 1; initPos <= maxInitPstn; ++initPos) {
    for (RepNode *run = initLists[initPos - 1], *next; run != nullptr; run = next) {
      next = run->next;
      endPstn = run->endPstn;
      repLength = endPstn - initPos;
      repPeriod = run->period;
      float exponent = static_cast<float>(repLength) / static_cast<float>(repPeriod);
      if (minsize <= repLength && repLength <= maxsize && exponent >= minexponent) {
        repScore = FindScore();
        print_score(initPos, endPstn - 1, repLength, repPeriod, repScore);
      }
      FreeRepNode(run);
    }
  }
  QuarnFree(initLists);
  initLists = nullptr;
}
