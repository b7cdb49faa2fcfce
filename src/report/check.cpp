#include "report/check.h"
#include "common/streams.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/ahead.h"
#include "common/level.h"
#include "common/alloc.h"
#include "common/compare.h"
#include "common/status.h"
#include "common/failure.h"
#include "common/known_runs.h"
#include "common/fatal.h"
#include "common/params.h"
#include "common/window.h"
#include "report/first_letters_ahead.h"
#include "report/state.h"

constinit thread_local int initPos = 0;
constinit thread_local int endPstn = 0;
constinit thread_local int repLength = 0;

namespace {

[[noreturn]] void NoMemoryForChecking() {
  WriteFailure("Not enough memory for checking repeats\n");
  EndRun(status::kNoMemoryCheckingRepeats, Closing::None);
}

// Scratch arrays of the check, kept from run to run.
template <class T>
using Scratch = std::vector<T, EndingAllocator<T, NoMemoryForChecking>>;

// Bit i set when s[x + i] == s[y + i], for i < 32.
inline std::uint32_t EqualLetters32(const char *s, int x, int y) {
  return EqualMask16(s + x, s + y) | EqualMask16(s + x + 16, s + y + 16) << 16;
}

// The set bits of a word. Without a popcount instruction in the target's
// instruction set, std::popcount is a library call that looks the bits up
// byte by byte; the bit-parallel sum is a few inline operations.
inline int CountBits(std::uint32_t x) {
#if defined(__POPCNT__)
  return std::popcount(x);
#else
  x = x - (x >> 1 & 0x55555555u);
  x = (x & 0x33333333u) + (x >> 2 & 0x33333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0fu;
  return static_cast<int>(x * 0x01010101u >> 24);
#endif
}

// CountMismatches for a stretch of at most 32 pairs whose reads stay at or
// below the zero after the window, with the pairs as the bits of a word:
// bit i is the pair at a + q + i. A pair is counted when it differs and is
// not the echo of a counted pair a shift back: c_i = d_i & ~(e_i & c_(i-q)),
// with c_(i-q) = 0 below the word. Each pair's rule is a map of the bit a
// shift back, x -> lo ^ (hi & x): 0 (lo 0, hi 0), 1 (1, 0) or its negation
// (1, 1). Two maps compose as (lo_i ^ (hi_i & lo_j), hi_i & hi_j), so the
// chains of pairs q apart are settled by a prefix scan over shifts q, 2q,
// 4q, ..., each step composing every map with the one that many pairs back;
// the low half of the composed map is then the counted bit.
int CountFewMismatches(int a, int b, int q, int limit) {
  const char *x1 = seq_original1;
  const int pairs = b - a - q;
  const std::uint32_t all = pairs == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << pairs) - 1;
  const std::uint32_t differ = ~EqualLetters32(x1, a + q, a) & all;
  // Bit i of `echo`: the letter at a + q + i equals the one two shifts back.
  const std::uint32_t echo = pairs > q ? EqualLetters32(x1, a + 2 * q, a) << q & all : 0;
  std::uint32_t lo = differ, hi = differ & echo;
  for (int shift = q; shift < pairs && hi != 0; shift *= 2) {
    lo ^= hi & lo << shift;
    hi &= hi << shift;
  }
  const int count = CountBits(lo);
  return count > limit ? limit + 1 : count;
}

// The mismatch count of a..b - 1 for the shift q, given up as soon as it
// exceeds `limit` (the result is then limit + 1). A differing pair that
// repeats a counted one a shift back, with the letter two shifts back, is the
// second half of a substitution. Agreeing pairs are passed over eight at a
// time and, in long agreements, through the remembered runs.
int CountMismatches(int a, int b, int q, int limit) {
  if (b - a - q <= 32 && b - a > q && a + 2 * q + 32 <= lenWrd + 2) return CountFewMismatches(a, b, q, limit);
  // stamp[x - a] == call: the pair at x was counted in this call. Stamps
  // wrap after 255 calls; only then is the stretch that the calls used since
  // the last wrap cleared. Each thread has its own.
  static constinit thread_local Scratch<std::uint8_t> stamp;
  static constinit thread_local std::uint8_t call = 0;
  static constinit thread_local size_t used = 0;
  if (b - a <= q) return 0;  // no pair one shift apart
  const size_t len = static_cast<size_t>(b - a);
  if (stamp.size() < len) stamp.resize(len);
  if (++call == 0) {
    std::fill(stamp.begin(), stamp.begin() + static_cast<std::ptrdiff_t>(used), 0);
    call = 1;
    used = 0;
  }
  if (used < len) used = len;
  const char *x1 = seq_original1;
  std::uint8_t *c = stamp.data();
  int count = 0;
  int x = a + q;
  // The first period has no pair two shifts back.
  const int mid = a + 2 * q < b ? a + 2 * q : b;
  for (; x < mid; ++x) {
    if (x1[x] == x1[x - q]) {
      if (x + 8 > mid || Word8(x1 + x) != Word8(x1 + x - q)) continue;
      x = NextDifferingPair(x + 8, b, q);
      if (x >= mid) break;
    }
    c[x - a] = call;
    if (++count > limit) return count;
  }
  // Without branches on the letters, which follow no pattern, eight pairs
  // at a time; eight agreeing pairs lead on to the next differing one.
  while (x < b) {
    const int stop = x + 8 <= b ? x + 8 : b;
    if (stop - x == 8) {
      if (Word8(x1 + x) == Word8(x1 + x - q)) {
        x = NextDifferingPair(x + 8, b, q);
        continue;
      }
    }
    for (; x < stop; ++x) {
      const int differs = x1[x] != x1[x - q];
      const int echoes = (x1[x] == x1[x - 2 * q]) & (c[x - q - a] == call);
      const int take = differs & (echoes ^ 1);
      c[x - a] = static_cast<std::uint8_t>(call & -take);
      count += take;
    }
    if (count > limit) return limit + 1;
  }
  return count;
}

// Best periods already judged for runs of one first letter: a run of
// period q over the same letters as an earlier run comes to the same end
// once its best period reaches one the earlier run passed through. A first
// letter seldom starts more than a few runs, so the entries are searched in
// a short array, the first entry of a key winning; only a first letter with
// many entries moves them to a hash table.
class Judged {
 public:
  void Start(int a) {
    if (a == first_) return;
    first_ = a;
    if (few_.empty()) return;
    few_.clear();
    if (!many_.empty()) {
      // Clearing walks every bucket: a grown table is dropped instead.
      if (many_.bucket_count() > 64)
        many_ = std::unordered_map<long long, int>();
      else
        many_.clear();
    }
  }
  int Find(int b, int q) const {
    const long long key = Key(b, q);
    if (!many_.empty()) {
      auto it = many_.find(key);
      return it == many_.end() ? 0 : it->second;
    }
    for (const Entry &e : few_)
      if (e.key == key) return e.best;
    return 0;
  }
  void Keep(int b, const Scratch<int> &path, int best) {
    for (int q : path) {
      const long long key = Key(b, q);
      if (!many_.empty()) {
        many_.emplace(key, best);
        continue;
      }
      few_.push_back({key, best});
      if (few_.size() > kFew)
        for (const Entry &e : few_) many_.emplace(e.key, e.best);
    }
  }

 private:
  struct Entry {
    long long key;
    int best;
  };
  static constexpr size_t kFew = 32;
  static long long Key(int b, int q) { return static_cast<long long>(b) << 32 | static_cast<unsigned>(q); }
  int first_ = 0;
  Scratch<Entry> few_;  // all entries while there are few; left as they are once the table holds them
  std::unordered_map<long long, int> many_;
};

// The period check of one run a..b - 1 of period `period`.
int JudgeRun(int a, int b, int period, Judged *judged) {
  const long long len = b - a;
  int best = period;
  if (judged != nullptr) {
    if (int known = judged->Find(b, best)) return known;
  }
  static constinit thread_local Scratch<int> path;  // the periods that were best on the way
  path.assign(1, best);
  int count = MismatchCount(a, b, best);
  const int first = best - 1 < (b - a) / 2 ? best - 1 : (b - a) / 2;
  int q = first;
  for (; q >= 1; --q) {
    if (count == 0) {
      // The run repeats exactly with period best, so q has no error exactly
      // when it is a multiple of the run's smallest period (two periods of a
      // word of at least their sum in length are multiples of the smallest):
      // the smallest multiple from q down is the smallest period itself.
      const int smallest = SmallestPeriod(a, b);
      if (smallest <= q) best = smallest;
      break;
    }
    // q wins when its error rate k / (L - q) is not above count / (L - best):
    // (L - best) * k / (L - q) <= count, truncated, that is k <= limit. A
    // count beyond the limit need not be finished: on a long array of a
    // large unit most shifts fail after a few mismatches.
    long long limit = ((count + 1LL) * (len - q) - 1) / (len - best);
    int k = CountMismatches(a, b, q, limit < INT_MAX ? static_cast<int>(limit) : INT_MAX - 1);
    if ((len - best) * k / (len - q) <= count) {
      best = q;
      count = k;
      if (judged != nullptr) {
        if (int known = judged->Find(b, best)) {
          best = known;
          break;
        }
      }
      path.push_back(best);
    }
  }
  if (judged != nullptr) judged->Keep(b, path, best);
  return best;
}

}  // namespace

int MismatchCount(int a, int b, int q) { return CountMismatches(a, b, q, INT_MAX); }

int CheckRun1(const RepNode *run) {
  endPstn = run->endPstn;
  repLength = endPstn - initPos;
  return JudgeRun(initPos, endPstn, run->period, nullptr);
}

void WriteJunkLetters() {
  std::fwrite(seq_original1 + initPos, 1, static_cast<size_t>(endPstn - initPos), junkfile);
  std::fputc('\n', junkfile);
}

namespace {

// Files the run of first letter initPos, end endPstn and best period b in
// the lists by period, or releases it. True when it went into a list.
inline bool PlaceRun(RepNode *run, int b) {
  RepNode *h = b >= minperiod && b <= maxperiod ? perLists[b] : nullptr;
  if (b < minperiod || b > maxperiod) {
    if (showjunk) {
      WriteJunkLetters();
      std::fprintf(junkfile, "is of period %d\n\n", b);
    }
    FreeRepNode(run);
  } else if (h != nullptr && h->endPstn >= endPstn) {
    FreeRepNode(run);  // inside the latest run of period b
  } else if (h != nullptr && (initPos <= h->endPstn - 2 * b || initPos == h->initPstn)) {
    h->endPstn = endPstn;
    FreeRepNode(run);
  } else {
    run->initPstn = initPos;
    run->period = b;
    // The score check walks these lists with little to do per run.
    PushAhead(&perLists[b], run);
    return true;
  }
  return false;
}

// A run of the period check with its best period, judged ahead.
struct BestPeriod {
  RepNode *run;
  int first;
  int end;
  int best;
};

// The runs of first letters first .. end - 1 with their best periods, for
// the check's helpers (report/first_letters_ahead.h): a run's best period
// depends only on the letters, its first letter, its end and the period it
// was found with.
void JudgeAhead(RepNode *const *lists, int first, int end, std::vector<BestPeriod> &out) {
  Judged judged;
  for (int a = first; a < end; ++a) {
    judged.Start(a);
    for (RepNode *run = lists[a - 1]; run != nullptr; run = run->next)
      out.push_back({run, a, run->endPstn, JudgeRun(a, run->endPstn, run->period, &judged)});
  }
}

// The runs of a piece placed from what a helper judged: the records are
// written, not read, so that the walk does not wait for each next one. With
// kCuts, notes where the score check's helpers may start in the lists.
template <bool kCuts>
void PlaceAsJudged(const std::vector<BestPeriod> &judged) {
  constexpr size_t kFetch = 16;  // records asked for this many entries ahead
  for (size_t i = 0; i < judged.size(); ++i) {
    if (i + kFetch < judged.size()) __builtin_prefetch(judged[i + kFetch].run, 1);
    const BestPeriod &j = judged[i];
    initPos = j.first;
    endPstn = j.end;
    repLength = endPstn - initPos;
    if (PlaceRun(j.run, j.best) && kCuts) listCuts.Pushed(j.best, j.run);
  }
}

}  // namespace

void CheckQuarnPeriod() {
  if (maxperiod + 1 < actPerBnd) actPerBnd = maxperiod + 1;
  perLists = NewListArray(actPerBnd);
  if (perLists == nullptr) NoMemoryForChecking();
  constexpr int ahead = 32;  // start lists whose first run is fetched in advance
  KnownRunScope knownRuns;
  Judged judged;
  // The helpers end before the runs are let go.
  {
    FirstLettersAhead<BestPeriod> judgedAhead(JudgeAhead);
    const int pieceSize = judgedAhead.PieceSize();
    std::vector<BestPeriod> judgedRuns;
    // A check judged ahead notes where the score check's helpers may start.
    const bool cuts = pieceSize < maxInitPstn && listCuts.Start(perLists, actPerBnd);
    if (!cuts) listCuts.Clear();
    int to = 0;
    for (int from = 1; from <= maxInitPstn; from = to + 1) {
      to = maxInitPstn - from < pieceSize ? maxInitPstn : from + pieceSize - 1;
      if (judgedAhead.Take(from, judgedRuns)) {
        if (cuts)
          PlaceAsJudged<true>(judgedRuns);
        else
          PlaceAsJudged<false>(judgedRuns);
        initPos = to + 1;
        continue;
      }
      for (initPos = from; initPos <= to; ++initPos) {
        judged.Start(initPos);
        RepNode *run = initLists[initPos - 1];  // runs whose first letter is initPos
        // The records lie far apart; null is ignored.
        if (initPos + ahead <= maxInitPstn) __builtin_prefetch(initLists[initPos - 1 + ahead]);
        while (run != nullptr) {
          RepNode *next = run->next;
          endPstn = run->endPstn;
          repLength = endPstn - initPos;
          PlaceRun(run, JudgeRun(initPos, endPstn, run->period, &judged));
          run = next;
        }
      }
    }
  }
  QuarnFree(initLists);
  initLists = nullptr;
}
