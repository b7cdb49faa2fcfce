#include "factorization/suffix_factors.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "factorization/zeroed_memory.h"

namespace {

// The first pass puts each suffix in the bucket of its first letters (at
// most kBucketLetters of them, fewer in a short window; base 5: the end of
// the window, 0, before every letter); the buckets are then sorted by the
// next kKeyLetters letters, after which prefix doubling goes on.
constexpr int kBucketLetters = 8;
constexpr int kKeyLetters = 13;  // 5^13 < 2^31
// Buckets taken at a time by a thread.
constexpr int kBucketChunk = 256;
// Groups of equal prefixes taken at a time by a thread.
constexpr int kGroupChunk = 64;
// A window in which one group holds more than this part of the positions
// (and more than kLargeGroupFloor of them) is too repetitive for the sort:
// each doubling would sort that group on one thread.
constexpr int kLargeGroupShare = 8;
constexpr int kLargeGroupFloor = 1 << 20;
constexpr int kPending = -1;

// An array of ints mapped lazily and given back whole.
class Ints {
 public:
  Ints() = default;
  Ints(const Ints &) = delete;
  Ints &operator=(const Ints &) = delete;
  ~Ints() { Release(); }
  bool Take(size_t count) {
    if (!ReserveZeroed(region_, sizeof(int) * (count ? count : 1))) return false;
    data_ = reinterpret_cast<int *>(region_.base);
    return true;
  }
  void Release() {
    if (data_ != nullptr) GiveBackZeroed(region_);
    data_ = nullptr;
  }
  int *get() const { return data_; }

 private:
  ZeroedRegion region_{};
  int *data_ = nullptr;
};

struct Group {
  int start;
  int length;
};

struct Factor {
  int start;   // 1-based
  int length;  // of the longest earlier word at start
};

// A team of threads that share the passes of one factorization: this thread
// is member 0. Sync() waits for the whole team.
class Team {
 public:
  int size = 1;
  std::atomic<bool> failed{false};
  void Sync() { barrier_->arrive_and_wait(); }

  // Runs body(member) on every member; false when no thread could be
  // started.
  template <class Body>
  bool Run(int wanted, Body &&body) {
    std::atomic<int> go{0};  // 1: run, 2: stop
    std::vector<std::jthread> started;
    try {
      started.reserve(static_cast<size_t>(wanted - 1));
      for (int i = 1; i < wanted; ++i) {
        started.emplace_back([&go, &body, i] {
          go.wait(0);
          if (go.load() == 1) body(i);
        });
      }
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    size = static_cast<int>(started.size()) + 1;
    if (size < 2) {
      go.store(2);
      go.notify_all();
      return false;
    }
    barrier_.emplace(size);
    go.store(1);
    go.notify_all();
    body(0);
    for (std::jthread &t : started) t.join();
    return true;
  }

 private:
  std::optional<std::barrier<>> barrier_;
};

// Letters of the window from p on as a number in base 5, `count` of them,
// the end of the window and beyond counting 0.
inline std::uint64_t Prefix(const unsigned char *x, int n, int p, int count) {
  std::uint64_t key = 0;
  if (p + count <= n) {
    for (int j = 0; j < count; ++j) key = key * 5 + x[p + j];
  } else {
    for (int j = 0; j < count; ++j) key = key * 5 + (p + j < n ? x[p + j] : 0);
  }
  return key;
}

// Length of the common prefix of the suffixes at a < b (1-based), whose
// first l letters are known to agree; seq[n + 1] = 0 ends it.
inline int CommonPrefix(const unsigned char *seq, int n, int a, int b, int l = 0) {
  // Eight letters at a time while both words lie inside seq[0..n + 1].
  while (b + l + 8 <= n + 2) {
    std::uint64_t u, v;
    std::memcpy(&u, seq + a + l, 8);
    std::memcpy(&v, seq + b + l, 8);
    if (u != v) return l + __builtin_ctzll(u ^ v) / 8;
    l += 8;
  }
  while (seq[a + l] == seq[b + l]) ++l;
  return l;
}

struct Work {
  const unsigned char *seq;  // seq[1..n]
  const unsigned char *x;    // seq + 1: x[0..n - 1]
  int n;
  int *sa;
  int *isa;  // ranks while sorting, then the previous smaller values
  int *nsv;  // the next kKeyLetters letters by index while the buckets are sorted, then the next smaller values
  unsigned char *head;  // a group of this sort starts at index i
  int bucketLetters = 1;
  int buckets = 5;        // 5^bucketLetters
  std::uint64_t top = 1;  // 5^(bucketLetters - 1)
  std::vector<std::vector<int>> counts;  // per member, per bucket
  std::vector<int> bucketStart;          // buckets + 1
  std::vector<long long> rangeTotal;     // per member
  std::vector<std::vector<Group>> found; // per member: groups still to sort
  std::vector<Group> groups;
  std::atomic<int> next{0};
  int largest = 0;
  long long letters = 0;  // the prefix sorted
  bool done = false;
  // The neighbours, per piece of the array.
  int pieces = 0;
  std::vector<std::vector<int>> firstLows;  // values without a smaller one before them in the piece
  std::vector<std::vector<int>> lastLows;   // values without a smaller one after them in the piece
  // The walks of the factors, per piece of the window.
  std::vector<int> pieceStart;
  std::vector<std::vector<Factor>> walks;
};

void Count(Work &w, Team &team, int me) {
  std::vector<int> &count = w.counts[static_cast<size_t>(me)];
  count.assign(static_cast<size_t>(w.buckets), 0);
  const long long n = w.n;
  const int lo = static_cast<int>(n * me / team.size), hi = static_cast<int>(n * (me + 1) / team.size);
  if (lo >= hi) return;
  std::uint64_t key = Prefix(w.x, w.n, lo, w.bucketLetters);
  const std::uint64_t top = w.top;
  for (int i = lo; i < hi; ++i) {
    ++count[key];
    const int in = i + w.bucketLetters;
    key = (key - top * w.x[i]) * 5 + (in < w.n ? w.x[in] : 0);
  }
}

// Each suffix to its place in its bucket, with the next kKeyLetters letters
// beside it.
void Scatter(Work &w, Team &team, int me) {
  std::vector<int> &place = w.counts[static_cast<size_t>(me)];
  const long long n = w.n;
  const int lo = static_cast<int>(n * me / team.size), hi = static_cast<int>(n * (me + 1) / team.size);
  if (lo >= hi) return;
  std::uint64_t key = Prefix(w.x, w.n, lo, w.bucketLetters);
  std::uint64_t next = Prefix(w.x, w.n, lo + w.bucketLetters, kKeyLetters);
  const std::uint64_t top = w.top;
  constexpr std::uint64_t nextTop = 244140625;  // 5^12
  for (int i = lo; i < hi; ++i) {
    const int at = place[key]++;
    w.sa[at] = i;
    w.nsv[at] = static_cast<int>(next);
    const int in = i + w.bucketLetters, after = in + kKeyLetters;
    const unsigned c = in < w.n ? w.x[in] : 0;
    key = (key - top * w.x[i]) * 5 + c;
    next = (next - nextTop * c) * 5 + (after < w.n ? w.x[after] : 0);
  }
}

// Bucket starts: each member sums the counts of its range of buckets, the
// first turns the sums into starts, each member places its range.
void PlaceBuckets(Work &w, Team &team, int me) {
  const int lo = static_cast<int>(static_cast<long long>(w.buckets) * me / team.size);
  const int hi = static_cast<int>(static_cast<long long>(w.buckets) * (me + 1) / team.size);
  long long total = 0;
  for (int b = lo; b < hi; ++b)
    for (int t = 0; t < team.size; ++t) total += w.counts[static_cast<size_t>(t)][static_cast<size_t>(b)];
  w.rangeTotal[static_cast<size_t>(me)] = total;
  team.Sync();
  long long at = 0;
  for (int t = 0; t < me; ++t) at += w.rangeTotal[static_cast<size_t>(t)];
  for (int b = lo; b < hi; ++b) {
    w.bucketStart[static_cast<size_t>(b)] = static_cast<int>(at);
    for (int t = 0; t < team.size; ++t) {
      int &c = w.counts[static_cast<size_t>(t)][static_cast<size_t>(b)];
      const int here = c;
      c = static_cast<int>(at);
      at += here;
    }
  }
  if (me == team.size - 1) w.bucketStart[static_cast<size_t>(w.buckets)] = w.n;
}

// Sorts each bucket by the next kKeyLetters letters; the ranks of its
// suffixes become the starts of their groups of equal prefixes.
void SortBuckets(Work &w, int me) {
  std::vector<std::uint64_t> items;
  std::vector<Group> &found = w.found[static_cast<size_t>(me)];
  for (int chunk = w.next.fetch_add(kBucketChunk); chunk < w.buckets; chunk = w.next.fetch_add(kBucketChunk)) {
    const int last = std::min(w.buckets, chunk + kBucketChunk);
    for (int b = chunk; b < last; ++b) {
      const int start = w.bucketStart[static_cast<size_t>(b)];
      const int length = w.bucketStart[static_cast<size_t>(b) + 1] - start;
      if (length == 0) continue;
      if (length == 1) {
        w.isa[w.sa[start]] = start;
        continue;
      }
      items.resize(static_cast<size_t>(length));
      for (int k = 0; k < length; ++k)
        items[static_cast<size_t>(k)] = static_cast<std::uint64_t>(w.nsv[start + k]) << 32 |
                                        static_cast<std::uint32_t>(w.sa[start + k]);
      std::sort(items.begin(), items.end());
      int groupStart = 0;
      for (int k = 0; k < length; ++k) {
        if (k > 0 && items[static_cast<size_t>(k)] >> 32 != items[static_cast<size_t>(k) - 1] >> 32) {
          if (k - groupStart > 1) found.push_back({start + groupStart, k - groupStart});
          groupStart = k;
        }
        const int p = static_cast<int>(items[static_cast<size_t>(k)] & 0xffffffffu);
        w.sa[start + k] = p;
        w.isa[p] = start + groupStart;
      }
      if (length - groupStart > 1) found.push_back({start + groupStart, length - groupStart});
    }
  }
}

// The groups found by all members, for the next doubling; the first member
// does this while the others wait.
void GatherGroups(Work &w, Team &team) {
  w.groups.clear();
  w.largest = 0;
  for (std::vector<Group> &f : w.found) {
    for (const Group &g : f) w.largest = std::max(w.largest, g.length);
    w.groups.insert(w.groups.end(), f.begin(), f.end());
    f.clear();
  }
  w.next.store(0);
  w.done = w.groups.empty();
  const int bound = std::max(kLargeGroupFloor, w.n / kLargeGroupShare);
  if (!w.done && (w.largest > bound || w.letters >= w.n)) team.failed.store(true);
}

// One doubling: each group sorted by the ranks `letters` further on; the
// new groups are marked in head, and their ranks set in SetRanks.
void SortGroups(Work &w, int me) {
  std::vector<std::uint64_t> items;
  std::vector<Group> &found = w.found[static_cast<size_t>(me)];
  const int count = static_cast<int>(w.groups.size());
  const long long h = w.letters;
  for (int chunk = w.next.fetch_add(kGroupChunk); chunk < count; chunk = w.next.fetch_add(kGroupChunk)) {
    const int last = std::min(count, chunk + kGroupChunk);
    for (int g = chunk; g < last; ++g) {
      const Group group = w.groups[static_cast<size_t>(g)];
      items.resize(static_cast<size_t>(group.length));
      for (int k = 0; k < group.length; ++k) {
        const int p = w.sa[group.start + k];
        const std::uint64_t rank = p + h < w.n ? static_cast<std::uint64_t>(w.isa[p + h]) + 1 : 0;
        items[static_cast<size_t>(k)] = rank << 32 | static_cast<std::uint32_t>(p);
      }
      std::sort(items.begin(), items.end());
      int groupStart = 0;
      for (int k = 0; k < group.length; ++k) {
        const std::uint64_t item = items[static_cast<size_t>(k)];
        if (k > 0 && item >> 32 != items[static_cast<size_t>(k) - 1] >> 32) {
          if (k - groupStart > 1) found.push_back({group.start + groupStart, k - groupStart});
          groupStart = k;
          w.head[group.start + k] = 1;
        }
        w.sa[group.start + k] = static_cast<int>(item & 0xffffffffu);
      }
      if (group.length - groupStart > 1) found.push_back({group.start + groupStart, group.length - groupStart});
    }
  }
}

void SetRanks(Work &w) {
  const int count = static_cast<int>(w.groups.size());
  for (int chunk = w.next.fetch_add(kGroupChunk); chunk < count; chunk = w.next.fetch_add(kGroupChunk)) {
    const int last = std::min(count, chunk + kGroupChunk);
    for (int g = chunk; g < last; ++g) {
      const Group group = w.groups[static_cast<size_t>(g)];
      int rank = group.start;
      for (int k = group.start; k < group.start + group.length; ++k) {
        if (w.head[k]) {
          rank = k;
          w.head[k] = 0;
        }
        w.isa[w.sa[k]] = rank;
      }
    }
  }
}

// The previous and next smaller values of the suffix array, by position:
// isa[p] (now the previous) and nsv[p] are the starts nearest to the suffix
// at p in the array, before and after it, among those left of p; -1 for
// none. Each piece of the array is scanned with a stack of its own; the
// values whose neighbour lies in another piece are settled afterwards in one
// short pass over the pieces' lows.
void LocalNeighbours(Work &w) {
  std::vector<int> stack;
  int *psv = w.isa;
  for (int piece = w.next.fetch_add(1); piece < w.pieces; piece = w.next.fetch_add(1)) {
    const long long n = w.n;
    const int lo = static_cast<int>(n * piece / w.pieces), hi = static_cast<int>(n * (piece + 1) / w.pieces);
    std::vector<int> &first = w.firstLows[static_cast<size_t>(piece)];
    stack.clear();
    for (int i = lo; i < hi; ++i) {
      const int v = w.sa[i];
      while (!stack.empty() && stack.back() > v) {
        w.nsv[stack.back()] = v;
        stack.pop_back();
      }
      if (stack.empty())
        first.push_back(v);
      else
        psv[v] = stack.back();
      stack.push_back(v);
    }
    w.lastLows[static_cast<size_t>(piece)] = stack;
  }
}

void JoinNeighbours(Work &w) {
  int *psv = w.isa;
  std::vector<int> stack;
  for (int piece = 0; piece < w.pieces; ++piece) {
    for (int u : w.firstLows[static_cast<size_t>(piece)]) {
      while (!stack.empty() && stack.back() > u) {
        w.nsv[stack.back()] = u;
        stack.pop_back();
      }
      psv[u] = stack.empty() ? -1 : stack.back();
    }
    const std::vector<int> &last = w.lastLows[static_cast<size_t>(piece)];
    stack.insert(stack.end(), last.begin(), last.end());
  }
  for (int v : stack) w.nsv[v] = -1;
}

// The leftmost start (1-based) of the `length` letters at s (1-based): the
// smallest start among the suffixes that share them, which lies on one of
// the two chains of smaller values from s.
int Leftmost(const Work &w, int s, int length) {
  const unsigned char *seq = w.seq;
  int best = INT_MAX;
  for (int p = w.isa[s - 1]; p >= 0 && std::memcmp(seq + p + 1, seq + s, static_cast<size_t>(length)) == 0;
       p = w.isa[p])
    best = p;
  for (int q = w.nsv[s - 1]; q >= 0 && std::memcmp(seq + q + 1, seq + s, static_cast<size_t>(length)) == 0;
       q = w.nsv[q])
    best = std::min(best, q);
  return best + 1;
}

// The longest word at s (1-based) that also starts further left: the longer
// common prefix with the two neighbours.
inline int LongestEarlier(const Work &w, int s) {
  const int p = w.isa[s - 1], q = w.nsv[s - 1];
  const int a = p >= 0 ? CommonPrefix(w.seq, w.n, p + 1, s) : 0;
  const int b = q >= 0 ? CommonPrefix(w.seq, w.n, q + 1, s) : 0;
  return std::max(a, b);
}

// The start of the factor after the one at s.
inline int After(int form, const Factor &f) { return f.start + (form == 1 ? std::max(f.length, 1) : f.length + 1); }

// The factors are walked per piece of the window, each piece from its first
// position as if a factor started there; the walk over the pieces in order
// then follows the true factors into each piece until they meet a start of
// that piece's walk, from which on the two are the same.
void WalkPiece(Work &w, int form) {
  for (int piece = w.next.fetch_add(1); piece < w.pieces; piece = w.next.fetch_add(1)) {
    std::vector<Factor> &walk = w.walks[static_cast<size_t>(piece)];
    const int lo = w.pieceStart[static_cast<size_t>(piece)], hi = w.pieceStart[static_cast<size_t>(piece) + 1];
    for (int s = lo; s < hi;) {
      const Factor f{s, LongestEarlier(w, s)};
      walk.push_back(f);
      s = After(form, f);
    }
  }
}

// Joins the walks of the pieces into the factors after the first, in order.
void JoinWalks(Work &w, int form, std::vector<Factor> &joined) {
  joined.clear();
  int s = 2;
  for (int piece = 0; piece < w.pieces; ++piece) {
    const std::vector<Factor> &walk = w.walks[static_cast<size_t>(piece)];
    const int hi = w.pieceStart[static_cast<size_t>(piece) + 1];
    while (s < hi) {
      auto at = std::lower_bound(walk.begin(), walk.end(), s, [](const Factor &f, int v) { return f.start < v; });
      if (at != walk.end() && at->start == s) {
        joined.insert(joined.end(), at, walk.end());
        s = After(form, walk.back());
        break;
      }
      const Factor f{s, LongestEarlier(w, s)};
      joined.push_back(f);
      s = After(form, f);
    }
  }
}

// The number of factors m of the joined walks.
int FactorCount(const Work &w, int form, const std::vector<Factor> &joined) {
  const int m = 1 + static_cast<int>(joined.size());
  // The end form ends with the single position n + 1 when the factors
  // before it end at n.
  if (form == 0 && (joined.empty() ? 2 : After(form, joined.back())) == w.n + 1) return m + 1;
  return m;
}

// The factors in bounds and copies as the trie pass writes them, the copies
// of factors with an earlier occurrence left kPending.
void WriteFactors(const Work &w, int form, const std::vector<Factor> &joined, int m, int *bounds, int *copies) {
  bounds[0] = 0;
  bounds[1] = 1;
  copies[0] = 0;
  int k = 1;
  if (form == 1) {
    for (const Factor &f : joined) {
      copies[k] = f.length == 0 ? f.start - 1 : kPending;
      bounds[++k] = f.start + std::max(f.length, 1) - 1;
    }
  } else {
    copies[1] = 1;
    for (const Factor &f : joined) {
      ++k;
      bounds[k] = f.start + f.length;
      copies[k] = f.length == 0 ? f.start : kPending;
    }
    if (k < m) {
      ++k;
      bounds[k] = copies[k] = w.n + 1;
    }
  }
}

// The copies are looked up in chunks of factors taken in turn: the chains
// of smaller values are long, and their words long, where the window
// repeats, so equal shares would leave members waiting for the one that
// holds an array.
void LookUpCopies(Work &w, int form, int m, const int *bounds, int *copies, int members) {
  // Begin form: copies[k] belongs to factor k + 1 (k = 1 .. m - 1); end
  // form: copies[k] to factor k (k = 2 .. m).
  const int first = form == 1 ? 1 : 2, last = form == 1 ? m - 1 : m;
  const long long span = last - first + 1;
  if (span <= 0) return;
  const int chunk = static_cast<int>(std::max<long long>(1024, span / (64LL * members)));
  for (long long lo = first + static_cast<long long>(w.next.fetch_add(1)) * chunk; lo <= last;
       lo = first + static_cast<long long>(w.next.fetch_add(1)) * chunk) {
    const int hi = static_cast<int>(std::min<long long>(last + 1, lo + chunk));
    for (int k = static_cast<int>(lo); k < hi; ++k) {
      if (copies[k] != kPending) continue;
      if (form == 1) {
        const int s = bounds[k] + 1, length = bounds[k + 1] - bounds[k];
        copies[k] = Leftmost(w, s, length) - 1;
      } else {
        const int s = bounds[k - 1] + 1, length = bounds[k] - s;
        copies[k] = Leftmost(w, s, length) + length;
      }
    }
  }
}

}  // namespace

int FactorizeBySuffixArray(const unsigned char *seq, int n, int form, int *bounds, int *copies, int threads,
                           EndFormFactors *endForm) {
  if (n < 2 || threads < 2) return 0;
  Ints sa, isa, nsv;
  ZeroedRegion headRegion{};
  if (!sa.Take(static_cast<size_t>(n)) || !isa.Take(static_cast<size_t>(n)) || !nsv.Take(static_cast<size_t>(n)))
    return 0;
  if (!ReserveZeroed(headRegion, static_cast<size_t>(n))) return 0;

  Work w;
  w.seq = seq;
  w.x = seq + 1;
  w.n = n;
  w.sa = sa.get();
  w.isa = isa.get();
  w.nsv = nsv.get();
  w.head = reinterpret_cast<unsigned char *>(headRegion.base);
  int m = 0;
  Team team;
  std::vector<Factor> joined;
  int *shared[2] = {bounds, copies};  // the arrays the copies are looked up in
  try {
    w.counts.resize(static_cast<size_t>(threads));
    w.rangeTotal.resize(static_cast<size_t>(threads));
    w.found.resize(static_cast<size_t>(threads));
    while (w.bucketLetters < kBucketLetters && static_cast<long long>(w.buckets) * 5 <= n) {
      ++w.bucketLetters;
      w.buckets *= 5;
      w.top *= 5;
    }
    w.letters = w.bucketLetters + kKeyLetters;
    w.bucketStart.resize(static_cast<size_t>(w.buckets) + 1);
    w.pieces = 4 * threads;
    w.firstLows.resize(static_cast<size_t>(w.pieces));
    w.lastLows.resize(static_cast<size_t>(w.pieces));
    w.walks.resize(static_cast<size_t>(w.pieces));
    // Pieces of positions 2 .. n for the walks.
    for (int k = 0; k <= w.pieces; ++k)
      w.pieceStart.push_back(2 + static_cast<int>(static_cast<long long>(n - 1) * k / w.pieces));
  } catch (const std::bad_alloc &) {
    GiveBackZeroed(headRegion);
    return 0;
  }

  // Each step runs on every member unless one has failed; a member that
  // fails still meets the others at every Sync.
  auto step = [&](auto &&what) {
    if (team.failed.load(std::memory_order_relaxed)) return;
    try {
      what();
    } catch (const std::bad_alloc &) {
      team.failed.store(true);
    }
  };
  const bool ran = team.Run(threads, [&](int me) {
    step([&] { Count(w, team, me); });
    team.Sync();
    if (!team.failed.load()) {
      PlaceBuckets(w, team, me);  // meets the others once inside
    } else {
      team.Sync();
    }
    team.Sync();
    step([&] { Scatter(w, team, me); });
    team.Sync();
    if (me == 0) {
      int largest = 0;
      for (int b = 0; b < w.buckets; ++b)
        largest = std::max(largest, w.bucketStart[static_cast<size_t>(b) + 1] - w.bucketStart[static_cast<size_t>(b)]);
      if (largest > std::max(kLargeGroupFloor, n / kLargeGroupShare)) team.failed.store(true);
      w.counts.clear();
      w.next.store(0);
    }
    team.Sync();
    step([&] { SortBuckets(w, me); });
    team.Sync();
    for (;;) {
      if (me == 0) step([&] { GatherGroups(w, team); });
      team.Sync();
      if (w.done || team.failed.load()) break;
      step([&] { SortGroups(w, me); });
      team.Sync();
      if (me == 0) w.next.store(0);
      team.Sync();
      step([&] { SetRanks(w); });
      team.Sync();
      if (me == 0) w.letters *= 2;
    }
    // The suffix array is sorted: the neighbours by position.
    if (me == 0) {
      GiveBackZeroed(headRegion);
      w.next.store(0);
    }
    team.Sync();
    step([&] { LocalNeighbours(w); });
    team.Sync();
    if (me == 0) {
      step([&] { JoinNeighbours(w); });
      sa.Release();
    }
    team.Sync();
    // The factors of the form asked for, then of the end form when asked
    // too: each walked per piece, joined, written, and their copies looked
    // up on every member.
    for (int f : {form, form == 1 && endForm != nullptr ? 0 : -1}) {
      if (f < 0) break;
      int *b = bounds, *c = copies;
      if (me == 0) {
        for (std::vector<Factor> &walk : w.walks) walk.clear();
        w.next.store(0);
      }
      team.Sync();
      step([&] { WalkPiece(w, f); });
      team.Sync();
      if (me == 0) {
        step([&] {
          JoinWalks(w, f, joined);
          const int count = FactorCount(w, f, joined);
          if (f == form) {
            m = count;
          } else {
            endForm->m = count;
            endForm->bounds.resize(static_cast<size_t>(count) + 1);
            endForm->copies.resize(static_cast<size_t>(count) + 1);
          }
        });
        if (f != form && !team.failed.load()) {
          b = endForm->bounds.data();
          c = endForm->copies.data();
        }
        if (!team.failed.load()) WriteFactors(w, f, joined, f == form ? m : endForm->m, b, c);
        shared[0] = b;
        shared[1] = c;
        w.next.store(0);
      }
      team.Sync();
      if (!team.failed.load())
        LookUpCopies(w, f, f == form ? m : endForm->m, shared[0], shared[1], team.size);
      team.Sync();
    }
  });
  GiveBackZeroed(headRegion);
  if (!ran || team.failed.load()) {
    if (endForm != nullptr) endForm->m = 0;
    return 0;
  }
  return m;
}
