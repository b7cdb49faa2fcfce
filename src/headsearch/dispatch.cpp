// The three dispatchers and the first-stage members of the local head search.
#include "common/level.h"
#include "common/repnode.h"
#include "headsearch/continuations.h"
#include "headsearch/headsearch.h"
#include "headsearch/scans.h"
#include "headsearch/state.h"

constinit thread_local int curHeadPstn = 0;
constinit thread_local int actHeadPstn = 0;
constinit thread_local int minRepBnd = 0;
constinit thread_local int maxRepBnd = 0;
constinit thread_local int prevDist = 0;
constinit thread_local int nextDist = 0;
constinit thread_local int hlfPrvDist = 0;
constinit thread_local int hlfNxtDist = 0;
constinit thread_local int curMaxPer = 0;
constinit thread_local int *subRepEnd = nullptr;
constinit thread_local int *subRepBgn = nullptr;

constinit thread_local int sufBgn = 0;
constinit thread_local int lastSufBgn = 0;
constinit thread_local int prfEnd = 0;
constinit thread_local int lastPrfEnd = 0;
constinit thread_local int *subPrfEnd = nullptr;
constinit thread_local int *subSufBgn = nullptr;
constinit thread_local int maxPrfEnd = 0;
constinit thread_local int minSufBgn = 0;
constinit thread_local int numPrfErr = 0;
constinit thread_local int numSufErr = 0;

namespace {

// The four full first-stage members, once the split point c and maxPrfEnd
// are set.  A free right side selects the Free continuations
// and lets the known pair of the QuiteEasy search reach maxPrfEnd itself.
// Split 0 of FreeFindAllHeadGDR always passes the length test.
void FullFirstStage(int c, bool rightFree) {
  SplitWalk w;
  if (!w.Start(c)) return;
  if (w.left <= w.lo) {
    prfEnd = w.right + w.p;  // r_0, the known pair of the QuiteEasy searches
    if (rightFree && prfEnd <= maxPrfEnd) QuiteEasyFreeFindAllHeadGDR();
    if (!rightFree && prfEnd < maxPrfEnd) QuiteEasyFindAllHeadGDR();
    return;
  }
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllHeadGDR(w, j);
  if (w.right + w.p < maxPrfEnd) return HardFindAllHeadGDR(w);
  w.RecordIfLong();
  if (rightFree)
    FastFreeFindAllHeadGDR(w);
  else
    FastFindAllHeadGDR(w);
}

// The periods whose members would record nothing, told from the sixteen
// pairs on each side of their split points. The members are called only for
// the other periods and do not test again.
template <class K>
struct QuietPeriods {
  K k;
  const char *s = seq_working_copy;
  int h = curHeadPstn, act = actHeadPstn, lo = minRepBnd, hi = maxRepBnd;

  // A full first stage: split point c, then the second split point a or
  // the sliding windows of c.
  bool Full(int c, int p, int prfLimit, int a) const { return QuietFirstStage(s, c, a, p, k, lo, prfLimit, hi); }
  bool Free(int p) const { return Full(h - p - 1, p, h + p, act); }
  bool RightFree(int p) const { return Full(lo + 1 + p, p, h + p, act); }
  bool LeftFree(int p) const { return Full(h - p - 1, p, hi - 1 - p, act); }
  bool All(int p) const { return Full(lo + 1 + p, p, hi - 1 - p, lo + 1 + 2 * p); }
  bool OnlyLeft(int p) const { return QuietSplit(s, h - p - 1, p, k); }
  bool Brief(int p) const { return QuietSplit(s, lo + 1 + p, p, k); }
};

}  // namespace

void FindHeadGDR1() {
  WithErrors(maxNumErr, [](auto k) {
    const QuietPeriods<decltype(k)> q{k};
    RunStage(FreeFindAllHeadGDR, hlfPrvDist, [&q](int p) { return q.Free(p); });
    if (hlfNxtDist <= prevDist) {
      RunStage(RightFreeFindAllHeadGDR, hlfNxtDist, [&q](int p) { return q.RightFree(p); });
      RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3, [&q](int p) { return q.All(p); });
    } else {
      RunStage(RightFreeFindAllHeadGDR, prevDist, [&q](int p) { return q.RightFree(p); });
      RunStage(FindOnlyRightHeadGDR, hlfNxtDist);
    }
    RunStage(BriefFindAllHeadGDR, curMaxPer, [&q](int p) { return q.Brief(p); });
  });
}

void FindHeadGDR2() {
  WithErrors(maxNumErr, [](auto k) {
    const QuietPeriods<decltype(k)> q{k};
    RunStage(FreeFindAllHeadGDR, hlfNxtDist, [&q](int p) { return q.Free(p); });
    if (hlfPrvDist <= nextDist) {
      RunStage(LeftFreeFindAllHeadGDR, hlfPrvDist, [&q](int p) { return q.LeftFree(p); });
      RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3, [&q](int p) { return q.All(p); });
    } else {
      RunStage(LeftFreeFindAllHeadGDR, nextDist, [&q](int p) { return q.LeftFree(p); });
      RunStage(FindOnlyLeftHeadGDR, hlfPrvDist, [&q](int p) { return q.OnlyLeft(p); });
    }
    RunStage(BriefFindAllHeadGDR, curMaxPer, [&q](int p) { return q.Brief(p); });
  });
}

void FindHeadGDR3() {
  WithErrors(maxNumErr, [](auto k) {
    const QuietPeriods<decltype(k)> q{k};
    RunStage(FreeFindAllHeadGDR, hlfPrvDist, [&q](int p) { return q.Free(p); });
    RunStage(FindAllHeadGDR, (prevDist + nextDist) / 3, [&q](int p) { return q.All(p); });
    RunStage(BriefFindAllHeadGDR, curMaxPer, [&q](int p) { return q.Brief(p); });
  });
}

// Both sides bounded: the split point lies p above minRepBnd + 1, and the
// second split point of the Hard continuation p above it.
void FindAllHeadGDR() {
  const int p = Period;
  const int c = minRepBnd + 1 + p;
  maxPrfEnd = maxRepBnd - 1 - p;
  actHeadPstn = c + p;
  FullFirstStage(c, false);
}

// Left side free: the split point is just before the head.
void LeftFreeFindAllHeadGDR() {
  maxPrfEnd = maxRepBnd - 1 - Period;
  FullFirstStage(curHeadPstn - Period - 1, false);
}

// Right side free: the windows of the continuation reach the head.
void RightFreeFindAllHeadGDR() {
  maxPrfEnd = curHeadPstn + Period;
  FullFirstStage(minRepBnd + 1 + Period, true);
}

void FreeFindAllHeadGDR() {
  maxPrfEnd = curHeadPstn + Period;
  FullFirstStage(curHeadPstn - Period - 1, true);
}

// The largest periods: only the splits of the bounded split point.
void BriefFindAllHeadGDR() {
  SplitWalk w;
  if (!w.Start(w.lo + 1 + w.p)) return;
  if (w.left <= w.lo) return;
  int j;
  if (!w.ErrorLoop(j)) return EasyFindAllHeadGDR(w, j);
  w.RecordIfLong();
  w.Splits(1, w.ent + w.k, LeftBound::Area);
}
