#include "approximate/runs.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/alloc.h"
#include "common/status.h"
#include "common/stretches.h"
#include "common/window.h"
#include "driver/closing.h"
#include "driver/jobs.h"
#include "driver/params.h"
#include "exact/maxreps.h"

constinit thread_local int maxInitPstn = 0;
constinit thread_local char *seq_original2 = nullptr;
constinit thread_local int repPrd = 0;
constinit thread_local int dblPrd = 0;
constinit thread_local RepNode *curListRep = nullptr;
constinit thread_local TransRep *maxTransRep = nullptr;
constinit thread_local TransRep **newTransRep = nullptr;  // set by FindAllStepRuns
constinit thread_local TransRep *nxtTransRep = nullptr;
constinit thread_local int actTransPrd = 0;

namespace {

void FreeTransList(TransRep *rec) {
  while (rec != nullptr) {
    TransRep *next = rec->next;
    QuarnFree(rec);
    rec = next;
  }
}

// Pair x of the first period: the letters at x and x + p differ.
bool StartPairDiffers(int x) { return seq_original[x - 1] != seq_original[x - 1 + repPrd]; }
// Position y of the last period: the letters at y and y - p differ.
bool EndPairDiffers(int y) { return seq_original2[y + 1] != seq_original2[y + 1 - repPrd]; }

// c mismatches over len pairs are denser than (p + k) / 2p.
bool TooDense(int c, int len) {
  return 2LL * repPrd * c > static_cast<long long>(len) * (repPrd + maxNumErr);
}

void NewInitLists() {
  initLists = NewListArray(maxInitPstn);
  if (initLists == nullptr) {
    std::fprintf(Out(), "Not enough memory for checking the repeats\n");
    EndRun(status::kNoMemoryCheckingRuns, Closing::None);
  }
}

// Takes the carried list: its first period becomes the one to match.
void TakeTransReps() {
  actTransPrd = 0;
  nxtTransRep = nullptr;
  if (maxTransRep == nullptr) return;
  TransRep *first = maxTransRep;
  actTransPrd = first->period;
  nxtTransRep = first->next;
  QuarnFree(first);
  maxTransRep = nullptr;
}

void NextTransRep() {
  actTransPrd = 0;
  if (nxtTransRep == nullptr) return;
  TransRep *rec = nxtTransRep;
  actTransPrd = rec->period;
  nxtTransRep = rec->next;
  QuarnFree(rec);
}

void AppendTransRep(int code) {
  TransRep *rec = static_cast<TransRep *>(QuarnMalloc(sizeof(TransRep)));
  if (rec == nullptr) {
    std::fprintf(Out(), "Not enough memory for this step.\n");
    EndRun(code, Closing::None);
  }
  rec->period = repPrd;
  rec->next = nullptr;
  *newTransRep = rec;
  newTransRep = &rec->next;
}

// The previous window reported a run of this period reaching into the shared
// stretch: drop the chain of repetitions that made it.  True when repetitions
// are left to assemble.
bool DropCarriedChain() {
  RepNode *first = curListRep;
  int b = first->endPstn;
  curListRep = first->next;
  FreeRepNode(first);
  while (curListRep != nullptr) {
    if (curListRep->initPstn > b - dblPrd) return true;
    RepNode *rep = curListRep;
    b = rep->endPstn;
    curListRep = rep->next;
    FreeRepNode(rep);
  }
  return false;
}

void AssemblePeriods(void (*assemble)()) {
  StretchScope stretches;
  for (repPrd = actPerBnd - 1; repPrd >= minPer; --repPrd) {
    if (perLists[repPrd] == nullptr) continue;
    dblPrd = 2 * repPrd;
    curListRep = perLists[repPrd];
    perLists[repPrd] = nullptr;
    if (repPrd == actTransPrd) {
      NextTransRep();
      if (!DropCarriedChain()) continue;
    }
    assemble();
  }
  // Carried records that no period matched.
  FreeTransList(nxtTransRep);
  nxtTransRep = nullptr;
  actTransPrd = 0;
  QuarnFree(perLists);
  perLists = nullptr;
}

// The repetition at curListRep starts a run: it leaves the period list and
// is filed at its trimmed start, which goes to *start.
RepNode *StartRun(int *start) {
  RepNode *run = curListRep;
  curListRep = run->next;
  // The records of a list lie far apart: fetch the next one while this run
  // is trimmed.
  if (curListRep != nullptr) __builtin_prefetch(curListRep);
  int s = FindRepStart(run->initPstn);
  run->next = initLists[s];
  initLists[s] = run;
  *start = s;
  return run;
}

// The run absorbs the next repetition when they overlap by two periods.
bool AbsorbNext(RepNode *run) {
  RepNode *rep = curListRep;
  if (rep->initPstn > run->endPstn - dblPrd) return false;
  run->endPstn = rep->endPstn;
  curListRep = rep->next;
  FreeRepNode(rep);
  return true;
}

void DropRestOfList() {
  FreeRepList(curListRep);
  curListRep = nullptr;
}

}  // namespace

void FindAllRuns() {
  maxInitPstn = lenWrd - minPer;
  NewInitLists();
  seq_original2 = seq_original - 2;
  TakeCarriedPeriods();
  TakeTransReps();
  AssemblePeriods(AssemblRuns);
}

void FindAllStepRuns() {
  maxInitPstn = actPerBnd + step;
  NewInitLists();
  seq_original2 = seq_original - 2;
  TakeCarriedPeriods();
  TakeTransReps();
  newTransRep = &maxTransRep;
  AssemblePeriods(AssemblStepRuns);
}

void AssemblRuns() {
  int s;
  RepNode *run = StartRun(&s);
  for (;;) {
    if (curListRep == nullptr) {
      FindRepEnd(run->endPstn);
      return;
    }
    if (AbsorbNext(run)) continue;
    // The next run is filed near its first letter.
    __builtin_prefetch(&initLists[curListRep->initPstn], 1);
    FindRepEnd(run->endPstn);
    run = StartRun(&s);
  }
}

void AssemblStepRuns() {
  // Repetitions starting in the second half belong to the next window.
  if (curListRep->initPstn >= step) {
    DropRestOfList();
    return;
  }
  int s;
  RepNode *run = StartRun(&s);
  for (;;) {
    if (curListRep == nullptr) {
      if (run->endPstn > dblPrd + step) {
        AppendTransRep(status::kNoMemoryCarriedEnd);
        if (run->endPstn > 2 * step) {
          // The run reaches the window end: the next window reports it.
          initLists[s] = run->next;
          FreeRepNode(run);
          tooBigReps = 1;
          return;
        }
      }
      FindRepEnd(run->endPstn);
      return;
    }
    if (AbsorbNext(run)) continue;
    if (curListRep->initPstn < step) {
      FindRepEnd(run->endPstn);
      run = StartRun(&s);
      continue;
    }
    if (run->endPstn > dblPrd + step) AppendTransRep(status::kNoMemoryCarriedRun);
    FindRepEnd(run->endPstn);
    DropRestOfList();
    return;
  }
}

int FindRepStart(int a) {
  int bound = a + repPrd;
  int c = 0, result = a, x = a + 1;
  if (StartPairDiffers(x)) {
    // Leading mismatches always go, however many.
    while (StartPairDiffers(x)) ++x, ++c;
    result = x - 1;
  }
  for (;;) {
    // The pair at x compares the letters x and x + p.
    if (x < bound) x = NextDifferingPair(x + repPrd, bound + repPrd, repPrd) - repPrd;
    if (x >= bound) return result;
    ++c, ++x;
    while (StartPairDiffers(x)) {
      if (x >= bound) return result;
      ++c, ++x;
    }
    // x is a matching pair at or before a + p: the prefix before it is too
    // error-dense, start with the letter at x.
    if (TooDense(c, x - a - 1)) result = x - 1;
  }
}

void FindRepEnd(int &e) {
  int bound = e - repPrd;
  int c = 0, result = e, y = e - 1;
  if (EndPairDiffers(y)) {
    while (EndPairDiffers(y)) --y, ++c;
    result = y + 1;
  }
  for (;;) {
    if (y > bound) y = PrevDifferingPair(y, bound, repPrd);
    if (y <= bound) break;
    ++c, --y;
    bool stop = false;
    while (EndPairDiffers(y)) {
      if (y <= bound) {
        stop = true;
        break;
      }
      ++c, --y;
    }
    if (stop) break;
    if (TooDense(c, e - 1 - y)) result = y + 1;
  }
  e = result;
}

void ReleaseTransReps() {
  FreeTransList(maxTransRep);
  maxTransRep = nullptr;
  newTransRep = &maxTransRep;
  FreeTransList(nxtTransRep);
  nxtTransRep = nullptr;
  actTransPrd = 0;
}
