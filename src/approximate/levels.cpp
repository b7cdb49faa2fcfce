#include "approximate/levels.h"

#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/fatal.h"
#include "common/handover.h"
#include "common/repnode.h"
#include "common/window.h"
#include "common/params.h"

namespace {

// What the assembly of a level reads of its search, and the search's output.
struct SearchedLevel {
  RepNode **lists;  // perLists
  int perBound;     // actPerBnd
  int minPeriod;    // minPer
  int errors;       // maxNumErr
  HeldOutput *output;
};

// The searches of every level first, then the assemblies in level order.
void SearchThenAssemble() {
  std::vector<SearchedLevel> levels;
  bool searched = true;  // the last level searched is to be assembled
  int failed = -1;       // status of an EndRun in a search
  for (maxNumErr = 1; maxNumErr <= lim; ++maxNumErr) {
    // The level's place is made before its output is held, so that no
    // held output is lost for want of memory.
    levels.push_back({});
    SearchedLevel &level = levels.back();
    level.output = windowHandover->HoldOutput();
    try {
      // An end in the search, memory included, goes into the held output,
      // where the search writes.
      EndingOnNoMemory([&searched] { searched = SearchLevel(); });
    } catch (const JobEnd &end) {
      failed = end.code;
    }
    windowHandover->EndHold();
    level = {perLists, actPerBnd, minPer, maxNumErr, level.output};
    perLists = nullptr;
    if (failed >= 0 || !searched) break;
  }
  // Where the searches left the level values.
  const int endErrors = maxNumErr, endMinPer = minPer, endErrors2 = maxNumErr2, endDblMinPer = dblMinPer;
  for (SearchedLevel &level : levels) {
    windowHandover->WriteHeld(level.output);
    if (&level == &levels.back() && (failed >= 0 || !searched)) break;
    perLists = level.lists;
    actPerBnd = level.perBound;
    minPer = level.minPeriod;
    maxNumErr = level.errors;
    maxNumErr2 = level.errors + 2;
    AssembleLevel();
  }
  if (failed >= 0) throw JobEnd{failed};
  maxNumErr = endErrors;
  minPer = endMinPer;
  maxNumErr2 = endErrors2;
  dblMinPer = endDblMinPer;
}

}  // namespace

void RunErrorLevels() {
  if (WaitsForCarriedPeriods()) {
    SearchThenAssemble();
    return;
  }
  for (maxNumErr = 1; maxNumErr <= lim; ++maxNumErr)
    if (!FixNumErrProgram()) break;
}
