#include "common/known_runs.h"

#include <vector>

#include "common/compare.h"
#include "common/window.h"

constinit thread_local KnownRuns *stageKnownRuns = nullptr;

namespace {

// Agreements at least this long are worth remembering as a run.
constexpr int kRemember = KnownRuns::kAhead;
// Periods tried first for the letters of a long agreement: a run of a
// short period serves every shift.
constexpr int kShortPeriods = 4;
// KnownRuns are filed by the blocks of 2^kBlockShift letters they reach into.
constexpr int kBlockShift = 6;

// Pair scans comparing eight letters at a time: the first y in [x, end) with
// s[y] != s[y - p], and the last in (lo, y0]; end or lo when there is none.
int ScanNext(const char *s, int x, int end, int p) {
  return x < end ? x + AgreeUp(s + x, s + x - p, 0, end - x) : end;
}

int ScanPrev(const char *s, int y0, int lo, int p) {
  return y0 > lo ? y0 - AgreeDown(s + y0, s + y0 - p, 0, y0 - lo) : lo;
}

int PrefixPeriod(const char *x, int len) {
  static constinit thread_local std::vector<int> border;
  if (border.size() < static_cast<size_t>(len) + 1) border.resize(static_cast<size_t>(len) + 1);
  border[0] = -1;
  int k = -1;
  for (int i = 0; i < len; ++i) {
    while (k >= 0 && x[k] != x[i]) k = border[static_cast<size_t>(k)];
    border[static_cast<size_t>(i) + 1] = ++k;
  }
  return len - border[static_cast<size_t>(len)];
}

}  // namespace

template <class Holds>
const KnownRun *KnownRuns::FindBy(int lastLetter, Holds holds) {
  if (holds(known_[static_cast<size_t>(last_)])) return &known_[static_cast<size_t>(last_)];
  for (int l = blockHead_[static_cast<size_t>(lastLetter >> kBlockShift)]; l >= 0; l = links_[static_cast<size_t>(l)].second) {
    const int k = links_[static_cast<size_t>(l)].first;
    if (holds(known_[static_cast<size_t>(k)])) {
      last_ = k;
      return &known_[static_cast<size_t>(k)];
    }
  }
  return nullptr;
}

const KnownRun *KnownRuns::Find(int from, int to, int p) {
  // A run holds from..to - 1 with a period dividing p (0: any period).
  if (to - from > longest_) return nullptr;
  return FindBy(to - 1, [&](const KnownRun &st) {
    return st.first <= from && to <= st.end && (p == 0 || p % st.period == 0);
  });
}

const KnownRun *KnownRuns::FindShort(int from, int to, int period) {
  if (to - from > longest_) return nullptr;
  return FindBy(to - 1, [&](const KnownRun &st) {
    return st.first <= from && to <= st.end && st.period <= kAhead && (period == 0 || st.period == period);
  });
}

// Two runs of one period d <= kAhead, and kAhead agreeing pairs between
// them: each further pair (z, z - p) is the pair (z - d, z - d - p) that
// agreed already, as long as z lies in the one run and z - p in the other.
int KnownRuns::AgreeThroughKnownRuns(int x, int p) {
  const int y = x + kAhead;
  const KnownRun *a = FindShort(x, y + 1, 0);
  if (a == nullptr) return y;
  const KnownRun *b = FindShort(x - p, y + 1 - p, a->period);
  if (b == nullptr) return y;
  const int to = a->end < b->end + p ? a->end : b->end + p;
  return to > y ? to : y;
}

int KnownRuns::AgreeBackThroughKnownRuns(int y0, int p) {
  const int low = y0 - kAhead + 1;
  const KnownRun *a = FindShort(low, y0 + 1, 0);
  if (a == nullptr) return low;
  const KnownRun *b = FindShort(low - p, y0 + 1 - p, a->period);
  if (b == nullptr) return low;
  const int from = a->first > b->first + p ? a->first : b->first + p;
  return from < low ? from : low;
}

void KnownRuns::File(int block, int k) {
  int &head = blockHead_[static_cast<size_t>(block)];
  links_.emplace_back(k, head);
  head = static_cast<int>(links_.size()) - 1;
}

const KnownRun *KnownRuns::Covering(int y, int p) { return Find(y - p, y + 1, p); }

const KnownRun *KnownRuns::Holding(int a, int b) { return Find(a, b, 0); }

void KnownRuns::Remember(int x, int y, int p) {
  // A short period of the agreeing letters themselves comes first.
  int d = 0;
  for (int q = 1; q <= kShortPeriods && q < p && d == 0; ++q)
    if (p % q == 0 && ScanNext(s_, x + q, x + kRemember, q) == x + kRemember) d = q;
  if (d != 0) {
    // The letters p before them have the period too: with both runs
    // known, a later scan between them passes through.
    RememberShort(x - p, d);
    RememberShort(x, d);
    return;
  }
  const int first = ScanPrev(s_, x - 1, p, p) - p + 1;
  const int end = ScanNext(s_, y, n_ + 1, p);
  if (end - first < 2 * p) return;
  // Two periods long: the smallest period divides p or is p.
  const int root = PrefixPeriod(s_ + first, p);
  Keep(first, end, p % root == 0 ? root : p);
}

void KnownRuns::RememberShort(int x, int d) {
  if (Find(x, x + kRemember, d) != nullptr) return;  // known already
  const int first = ScanPrev(s_, x + d - 1, d, d) - d + 1;
  const int end = ScanNext(s_, x + kRemember, n_ + 1, d);
  Keep(first, end, d);  // no shorter period fits kRemember letters
}

void KnownRuns::Keep(int first, int end, int period) {
  if (blockHead_.empty()) blockHead_.assign(static_cast<size_t>((n_ + 1) >> kBlockShift) + 1, -1);
  for (int l = blockHead_[static_cast<size_t>(first >> kBlockShift)]; l >= 0; l = links_[static_cast<size_t>(l)].second) {
    const int k = links_[static_cast<size_t>(l)].first;
    const KnownRun &st = known_[static_cast<size_t>(k)];
    if (st.first == first && st.period == period) {
      last_ = k;
      return;
    }
  }
  const int k = static_cast<int>(known_.size());
  known_.push_back(KnownRun{first, end, period});
  for (int b = first >> kBlockShift; b <= (end - 1) >> kBlockShift; ++b) File(b, k);
  if (end - first > longest_) longest_ = end - first;
  last_ = k;
}

int KnownRuns::NextDiffering(int x, int end, int p) {
  // Most pairs of unrelated letters differ at once or within a few words:
  // the runs are looked up only past kRemember agreeing pairs.
  int y;
  for (;;) {
    if (x >= end) return end;
    if (s_[x] != s_[x - p]) return x;
    const int ahead = x + kRemember < end ? x + kRemember : end;
    y = ScanNext(s_, x, ahead, p);
    if (y < ahead || y >= end) return y;
    if (const KnownRun *st = Covering(y, p)) return st->end < end ? st->end : end;
    // The two sides in different runs of one short period, as where
    // a single-letter run is broken by one change and the shift is
    // larger than the pieces.
    const int through = AgreeThroughKnownRuns(x, p);
    if (through == y) break;
    x = through;
  }
  y = ScanNext(s_, y, end, p);
  Remember(x, y, p);
  return y;
}

int KnownRuns::PrevDiffering(int y0, int lo, int p) {
  int y;
  for (;;) {
    if (y0 <= lo) return lo;
    if (s_[y0] != s_[y0 - p]) return y0;
    const int ahead = y0 - kRemember > lo ? y0 - kRemember : lo;
    y = ScanPrev(s_, y0, ahead, p);
    if (y > ahead || y <= lo) return y;
    // The pairs (z, z - p) of a run agree for z - p >= first; the one
    // below them differs when there is a letter before the run.
    if (const KnownRun *st = Find(y - p, y + 1, p)) {
      y = st->first + p - 1;
      if (y <= lo) return lo;
      return st->first > 1 ? y : ScanPrev(s_, y, lo, p);
    }
    const int through = AgreeBackThroughKnownRuns(y0, p);
    if (through == y + 1) break;
    y0 = through - 1;
  }
  int z = ScanPrev(s_, y, lo, p);
  Remember(z + 1, y0 + 1, p);
  return z;
}

KnownRunScope::KnownRunScope() : runs_(seq_original1, lenWrd), outer_(stageKnownRuns) {
  stageKnownRuns = &runs_;
}

KnownRunScope::~KnownRunScope() { stageKnownRuns = outer_; }

int NextDifferingPair(int x, int end, int p) {
  if (stageKnownRuns != nullptr) return stageKnownRuns->NextDiffering(x, end, p);
  return ScanNext(seq_original1, x, end, p);
}

int PrevDifferingPair(int y0, int lo, int p) {
  if (stageKnownRuns != nullptr) return stageKnownRuns->PrevDiffering(y0, lo, p);
  return ScanPrev(seq_original1, y0, lo, p);
}

int SmallestPeriod(int a, int b) {
  if (stageKnownRuns != nullptr) {
    // Inside a remembered run twice its period long, the letters keep its
    // smallest period: a shorter one would divide it.
    const KnownRun *st = stageKnownRuns->Holding(a, b);
    if (st != nullptr && b - a >= 2 * st->period) return st->period;
  }
  return PrefixPeriod(seq_original1 + a, b - a);
}
