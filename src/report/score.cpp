#include "report/score.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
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

}  // namespace

float FindScore() {
  int e = MismatchCount(initPos, endPstn, repPeriod);
  return static_cast<float>(e) / static_cast<float>(repLength - repPeriod);
}

float ScoreThreshold(int L) {
  float len = static_cast<float>(L);
  if (allowsmall && len < midCheckLen) {
    float t = checkScore - (midCheckLen - len) * smalLenCoef;
    return static_cast<double>(t) > 0.4 ? 0.4f : t;
  }
  return len <= maxCheckLen ? (len - minCheckLen) * chkLenCoef : 0.4f;
}

int FiltReps(const RepNode *run) {
  initPos = run->initPstn;
  endPstn = run->endPstn;
  repLength = endPstn - initPos;
  if (!allowsmall && repLength - repPeriod < 9) {
    if (showjunk) {
      WriteJunkLetters();
      std::fprintf(junkfile, "is of period %d and length %d\n\n", repPeriod, repLength);
    }
    return 0;
  }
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

void CheckRepeatScore() {
  SetThresholds(maxNumErr);
  for (int p = actPerBnd - 1; p >= minperiod; --p) {
    if (perLists[p] == nullptr) continue;
    repPeriod = p;
    RepNode *kept = nullptr;
    for (RepNode *run = perLists[p], *next; run != nullptr; run = next) {
      next = run->next;
      FetchAhead(run);  // the records lie far apart
      if (FiltReps(run)) {
        run->next = kept;
        kept = run;
      } else {
        FreeRepNode(run);
      }
    }
    perLists[p] = kept;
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
