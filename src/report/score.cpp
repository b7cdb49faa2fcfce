#include "report/score.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "common/ahead.h"
#include "common/alloc.h"
#include "common/known_runs.h"
#include "common/level.h"
#include "common/params.h"
#include "common/window.h"
#include "report/check.h"
#include "report/state.h"

constinit thread_local float minCheckLen = 0;
constinit thread_local float midCheckLen = 0;
constinit thread_local float checkScore = 0;
constinit thread_local float chkLenCoef = 0;
constinit thread_local float maxCheckLen = 0;
constinit thread_local float smalLenCoef = 0;
constinit thread_local int repPeriod = 0;
constinit thread_local float repScore = 0;

namespace {

void SetThresholds(int k) {
  minCheckLen = 10;
  midCheckLen = static_cast<float>(4 * k + 18);
  checkScore = static_cast<float>(0.24 + 0.01 * k);
  chkLenCoef = checkScore / (midCheckLen - 10);
  maxCheckLen = static_cast<float>(0.4 / chkLenCoef + 10);
  if (allowsmall) smalLenCoef = 0.12f / midCheckLen;
}

// Two runs of period p that overlap by two periods, or start together, are one.
bool Joins(const RepNode *c, const RepNode *n, int p) {
  return n->initPstn <= c->endPstn - 2 * p || n->initPstn == c->initPstn;
}

// Whether the score check counts the mismatches of a run of `length`
// letters and period p.
bool Scored(int length, int p) { return allowsmall || length - p >= 9; }

float Score(int count, int length, int p) { return static_cast<float>(count) / static_cast<float>(length - p); }

}  // namespace

float FindScore() { return Score(MismatchCount(initPos, endPstn, repPeriod), repLength, repPeriod); }

float ScoreOf(int a, int b, int p) { return Score(MismatchCount(a, b, p), b - a, p); }

float ScoreThreshold(int L) {
  float len = static_cast<float>(L);
  if (allowsmall && len < midCheckLen) {
    float t = checkScore - (midCheckLen - len) * smalLenCoef;
    return static_cast<double>(t) > 0.4 ? 0.4f : t;
  }
  return len <= maxCheckLen ? (len - minCheckLen) * chkLenCoef : 0.4f;
}

namespace {

// FiltReps, with the run's mismatch count given (kCounted) or counted here;
// inlined into the loops of the score check, as FiltReps was.
template <bool kCounted>
[[gnu::always_inline]] inline int Filter(const RepNode *run, int count) {
  initPos = run->initPstn;
  endPstn = run->endPstn;
  repLength = endPstn - initPos;
  if (!Scored(repLength, repPeriod)) {
    if (showjunk) {
      WriteJunkLetters();
      std::fprintf(junkfile, "is of period %d and length %d\n\n", repPeriod, repLength);
    }
    return 0;
  }
  if constexpr (kCounted)
    repScore = Score(count, repLength, repPeriod);
  else
    repScore = FindScore();
  float t = ScoreThreshold(repLength);
  if (repScore <= t) return 1;
  if (showjunk) {
    WriteJunkLetters();
    float relative = t - repScore;
    std::fprintf(junkfile, "is of period %d and relative score %f\n\n", repPeriod, relative);
  }
  return 0;
}

// What the score check does with a run of a period's list, in list order:
// it keeps it or releases it; the mismatch count is the one Filter takes.
struct ScoredRun {
  RepNode *run;
  int count;
  bool kept;
};

// What the score check does with a piece of a list (common/ahead.h), made
// ahead by a helper from the list as it stands when the check starts.
void ScoreAhead(const ListPiece &piece, std::vector<ScoredRun> &out) {
  const int p = piece.period;
  for (const RepNode *run = piece.from; run != piece.stop; run = run->next) {
    FetchAhead(run);  // the records lie far apart
    const int length = run->endPstn - run->initPstn;
    if (!Scored(length, p)) {
      out.push_back({const_cast<RepNode *>(run), 0, false});
      continue;
    }
    const int count = MismatchCount(run->initPstn, run->endPstn, p);
    out.push_back({const_cast<RepNode *>(run), count, Score(count, length, p) <= ScoreThreshold(length)});
  }
}

// The runs of period repPeriod from `run` up to `stop` that pass the score
// check put in front of `kept`, the others released.
RepNode *KeepScored(RepNode *run, const RepNode *stop, RepNode *kept) {
  for (RepNode *next; run != stop; run = next) {
    next = run->next;
    FetchAhead(run);  // the records lie far apart
    if (Filter<false>(run, 0)) {
      run->next = kept;
      kept = run;
    } else {
      FreeRepNode(run);
    }
  }
  return kept;
}

// The score check of the list of repPeriod in pieces, made ahead where a
// helper made them: the records it keeps are then written, not read (only
// those released are read, when -filter lists them).
RepNode *KeepScoredInPieces(PeriodsAhead<ScoredRun> &ahead) {
  constexpr size_t kFetch = 16;  // records asked for this many entries ahead
  std::vector<ScoredRun> made;
  RepNode *kept = nullptr;
  for (int i = ahead.First(repPeriod); i < ahead.First(repPeriod - 1); ++i) {
    if (!ahead.Take(i, made)) {
      const ListPiece &piece = ahead.Piece(i);
      kept = KeepScored(const_cast<RepNode *>(piece.from), piece.stop, kept);
      continue;
    }
    for (size_t j = 0; j < made.size(); ++j) {
      if (j + kFetch < made.size()) __builtin_prefetch(made[j + kFetch].run, 1);
      const ScoredRun &r = made[j];
      if (r.kept) {
        r.run->next = kept;
        kept = r.run;
        continue;
      }
      if (showjunk) Filter<true>(r.run, r.count);
      FreeRepNode(r.run);
    }
  }
  return kept;
}

}  // namespace

int FiltReps(const RepNode *run) { return Filter<false>(run, 0); }

void CheckRepeatScore() {
  SetThresholds(maxNumErr);
  std::optional<PeriodsAhead<ScoredRun>> ahead;
  if (lenWrd >= kAheadLetters && actPerBnd > minperiod) {
    ahead.emplace(perLists, minperiod, actPerBnd, ScoreAhead,
                  [view = CaptureWindowView()](const std::function<void()> &loop) {
                    ApplyWindowView(view);
                    SetThresholds(maxNumErr);
                    KnownRunScope knownRuns;
                    loop();
                  });
    if (!ahead->Active()) ahead.reset();
  }
  listCuts.Clear();
  for (int p = actPerBnd - 1; p >= minperiod; --p) {
    if (perLists[p] == nullptr) continue;
    repPeriod = p;
    perLists[p] = ahead ? KeepScoredInPieces(*ahead) : KeepScored(perLists[p], nullptr, nullptr);
  }
}

RepNode *MergeRunLists(RepNode *a, RepNode *b, int p) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  RepNode *head = a, *other = b;
  if (b->initPstn < a->initPstn) head = b, other = a;
  RepNode *c = head;
  for (;;) {
    while (c->next != nullptr && c->next->initPstn <= other->initPstn) c = c->next;
    if (c->next == nullptr) break;
    // n = other starts before c's successor.
    RepNode *n = other;
    if (n->endPstn <= c->endPstn) {
      other = n->next;
      FreeRepNode(n);
      if (other == nullptr) return head;
    } else if (Joins(c, n, p)) {
      c->endPstn = n->endPstn;
      other = c->next;
      c->next = n->next;
      FreeRepNode(n);
    } else {
      other = c->next;
      c->next = n;
      c = n;
    }
  }
  // c ends its list: what is left of the other list follows it.
  while (other != nullptr && other->endPstn <= c->endPstn) {
    RepNode *next = other->next;
    FreeRepNode(other);
    other = next;
  }
  if (other == nullptr) return head;
  if (Joins(c, other, p)) {
    c->endPstn = other->endPstn;
    c->next = other->next;
    FreeRepNode(other);
  } else {
    c->next = other;
  }
  return head;
}

void AddNewReps() {
  RepNode **from = perLists;
  int top = actPerBnd;
  if (oldPerBnd < actPerBnd) {
    from = allReps;
    top = oldPerBnd;
    allReps = perLists;
    oldPerBnd = actPerBnd;
  }
  for (int p = top - 1; p >= minperiod; --p) allReps[p] = MergeRunLists(allReps[p], from[p], p);
  QuarnFree(from);
  perLists = nullptr;
}
