#include "approximate/runs.h"
#include "common/streams.h"

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "common/ahead.h"
#include "common/alloc.h"
#include "common/status.h"
#include "common/known_runs.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/handover.h"
#include "common/params.h"
#include "approximate/state.h"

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
    WriteFailure("Not enough memory for checking the repeats\n");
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
    WriteFailure("Not enough memory for this step.\n");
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

// The start lists lie all over a window-long array: a run goes into its list
// some runs after it was found, the list's head having been fetched meanwhile.
// Runs go in in the order found.
constexpr int kFilingLag = 8;

struct Filing {
  RepNode *run;
  int start;
};

constinit thread_local Filing pending[kFilingLag] = {};
constinit thread_local int firstPending = 0;
constinit thread_local int numPending = 0;

void FileOldest() {
  const Filing &f = pending[firstPending];
  f.run->next = initLists[f.start];
  initLists[f.start] = f.run;
  firstPending = (firstPending + 1) % kFilingLag;
  --numPending;
}

void FileLater(RepNode *run, int start) {
  __builtin_prefetch(&initLists[start], 1);
  if (numPending == kFilingLag) FileOldest();
  pending[(firstPending + numPending) % kFilingLag] = {run, start};
  ++numPending;
}

void FileAll() {
  while (numPending > 0) FileOldest();
}

// A run ended half-way leaves runs unfiled behind, of a window now gone.
void ForgetFilings() { firstPending = numPending = 0; }

// The repetition at curListRep starts a run: it leaves the period list and
// is filed at its trimmed start.
RepNode *StartRun() {
  RepNode *run = curListRep;
  curListRep = run->next;
  // The records of a list lie far apart: fetch the next ones while this run
  // is trimmed.
  if (curListRep != nullptr) __builtin_prefetch(curListRep);
  FetchAhead(run);
  FileLater(run, FindRepStart(run->initPstn));
  return run;
}

// The run absorbs the next repetition when they overlap by two periods.
bool AbsorbNext(RepNode *run) {
  RepNode *rep = curListRep;
  FetchAhead(rep);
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

// What the assembly of whole runs does with one repetition of a period's
// list, in list order: the repetition starts a run (`start`, its trimmed
// start, is not kNone) or the run before it absorbs it; and it is the last
// of its run (`end`, the run's trimmed end, is not kNone) or the run goes
// on. Whether a repetition starts a run depends only on the end of the
// repetition before it in the list, and whether it ends one only on the
// start of the repetition after it, so the list can be taken in pieces.
struct Assembled {
  static constexpr int kNone = INT_MIN;
  RepNode *rep;
  int start;
  int end;
};

// What the assembly does with rep, the repetition before it in the list
// (if any: not `head`) having ended at `before`. Reads the list only.
Assembled AssembleOne(const RepNode *rep, bool head, int before) {
  Assembled a{const_cast<RepNode *>(rep), Assembled::kNone, Assembled::kNone};
  if (head || rep->initPstn > before - dblPrd) a.start = FindRepStart(rep->initPstn);
  const RepNode *next = rep->next;
  if (next == nullptr || next->initPstn > rep->endPstn - dblPrd) {
    a.end = rep->endPstn;
    FindRepEnd(a.end);
  }
  return a;
}

// Does what `a` says; `run` is the run being assembled.
inline void Apply(const Assembled &a, RepNode *&run) {
  if (a.start != Assembled::kNone) {
    FileLater(a.rep, a.start);
    run = a.rep;
  } else {
    FreeRepNode(a.rep);
  }
  if (a.end != Assembled::kNone) run->endPstn = a.end;
}

// What the assembly does with a piece of a list (common/ahead.h), made
// ahead by a helper.
void AssembleAhead(const ListPiece &piece, std::vector<Assembled> &out) {
  repPrd = piece.period;
  dblPrd = 2 * piece.period;
  bool head = piece.head;
  int before = piece.before;
  for (const RepNode *rep = piece.from; rep != piece.stop; rep = rep->next) {
    FetchAhead(rep);  // the records lie far apart
    out.push_back(AssembleOne(rep, head, before));
    head = false;
    before = rep->endPstn;
  }
}

// A piece of the list of repPrd that no helper made: assembled here, one
// repetition at a time.
void AssemblePiece(const ListPiece &piece, RepNode *&run) {
  bool head = piece.head;
  int before = piece.before;
  for (RepNode *rep = const_cast<RepNode *>(piece.from), *next; rep != piece.stop; rep = next) {
    next = rep->next;
    FetchAhead(rep);
    const Assembled a = AssembleOne(rep, head, before);
    head = false;
    before = rep->endPstn;
    Apply(a, run);
  }
}

// The pieces of the list of repPrd, made ahead where a helper made them:
// the records are then written, not read, so that the walk does not wait
// for each next one.
void AssembleInPieces(PeriodsAhead<Assembled> &ahead) {
  constexpr size_t kFetch = 16;  // records asked for this many entries ahead
  std::vector<Assembled> made;
  RepNode *run = nullptr;
  for (int i = ahead.First(repPrd); i < ahead.First(repPrd - 1); ++i) {
    if (!ahead.Take(i, made)) {
      AssemblePiece(ahead.Piece(i), run);
      continue;
    }
    for (size_t j = 0; j < made.size(); ++j) {
      if (j + kFetch < made.size()) __builtin_prefetch(made[j + kFetch].rep, 1);
      Apply(made[j], run);
    }
  }
  FileAll();
  curListRep = nullptr;
}

void AssemblePeriods(void (*assemble)()) {
  KnownRunScope knownRuns;
  // Only in the assembly of whole runs (the last window of a stretch), and
  // only without carried periods.
  std::optional<PeriodsAhead<Assembled>> ahead;
  if (assemble == AssemblRuns && actTransPrd == 0 && lenWrd >= kAheadLetters && actPerBnd > minPer) {
    ahead.emplace(perLists, minPer, actPerBnd, AssembleAhead,
                  [view = CaptureWindowView()](const std::function<void()> &loop) {
                    ApplyWindowView(view);
                    seq_original2 = seq_original - 2;
                    KnownRunScope knownRuns;
                    loop();
                  });
    if (!ahead->Active()) ahead.reset();
  }
  listCuts.Clear();
  for (repPrd = actPerBnd - 1; repPrd >= minPer; --repPrd) {
    if (perLists[repPrd] == nullptr) continue;
    dblPrd = 2 * repPrd;
    curListRep = perLists[repPrd];
    perLists[repPrd] = nullptr;
    if (ahead) {
      AssembleInPieces(*ahead);
      continue;
    }
    if (repPrd == actTransPrd) {
      NextTransRep();
      if (!DropCarriedChain()) continue;
    }
    assemble();
  }
  ahead.reset();
  // Carried records that no period matched.
  FreeTransList(nxtTransRep);
  nxtTransRep = nullptr;
  actTransPrd = 0;
  QuarnFree(perLists);
  perLists = nullptr;
}

}  // namespace

void FindAllRuns() {
  maxInitPstn = lenWrd - minPer;
  NewInitLists();
  ForgetFilings();
  seq_original2 = seq_original - 2;
  TakeCarriedPeriods();
  TakeTransReps();
  AssemblePeriods(AssemblRuns);
}

void FindAllStepRuns() {
  maxInitPstn = actPerBnd + step;
  NewInitLists();
  ForgetFilings();
  seq_original2 = seq_original - 2;
  TakeCarriedPeriods();
  TakeTransReps();
  newTransRep = &maxTransRep;
  AssemblePeriods(AssemblStepRuns);
}

void AssemblRuns() {
  RepNode *run = StartRun();
  for (;;) {
    if (curListRep == nullptr) {
      FindRepEnd(run->endPstn);
      FileAll();
      return;
    }
    if (AbsorbNext(run)) continue;
    FindRepEnd(run->endPstn);
    run = StartRun();
  }
}

void AssemblStepRuns() {
  // Repetitions starting in the second half belong to the next window.
  if (curListRep->initPstn >= step) {
    DropRestOfList();
    return;
  }
  RepNode *run = StartRun();
  for (;;) {
    if (curListRep == nullptr) {
      if (run->endPstn > dblPrd + step) {
        AppendTransRep(status::kNoMemoryCarriedEnd);
        if (run->endPstn > 2 * step) {
          // The run reaches the window end: the next window reports it.  It
          // is the last one found, not filed yet.
          --numPending;
          FreeRepNode(run);
          FileAll();
          tooBigReps = 1;
          return;
        }
      }
      FindRepEnd(run->endPstn);
      FileAll();
      return;
    }
    if (AbsorbNext(run)) continue;
    if (curListRep->initPstn < step) {
      FindRepEnd(run->endPstn);
      run = StartRun();
      continue;
    }
    if (run->endPstn > dblPrd + step) AppendTransRep(status::kNoMemoryCarriedRun);
    FindRepEnd(run->endPstn);
    FileAll();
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
