#include "indels/indels.h"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <cstdint>
#include <tuple>
#include <utility>

namespace indels {
namespace {

// How a cell of the alignment was reached.
enum Op : std::uint8_t {
  kEmpty,  // no alignment ends here with a positive score
  kStart,  // the alignment starts here: this letter against this unit letter
  kDiag,   // this letter against this unit letter, after the cell before both
  kInsert, // this letter against no unit letter
  kDelete, // this unit letter against no letter
};

// Rows of the alignment between two kept rows: the traceback recomputes the
// rows of one block at a time, so memory stays O(length / kBlock * period +
// kBlock * period) however long the repetition is.
constexpr int kBlock = 1024;

// A repetition is first aligned within its seeds and this many letters and
// half a period on either side; where its alignment comes within this many
// letters and a quarter period of the end of that stretch, the stretch is
// widened (doubled) and aligned again.
constexpr int kMargin = 40;

// Rounds of consensus and realignment.
constexpr int kRounds = 4;

// A repetition at least this many periods of a group long that holds the
// group is not aligned anew for it when the group's period is a multiple
// of the repetition's (a long array has many such seeds inside it); a
// shorter one is, as the multiple may describe its letters better.
constexpr int kLongRepeat = 20;

// A lone seed whose first alignment scores below this share of the least
// score of a listed repetition is not refined.
constexpr double kHopeless = 0.5;

// Copies of the longest seed that its unit is refined on: kRefineCopies,
// or as many as kRefineLetters hold for a long unit, and at least three.
constexpr int kRefineCopies = 20;
constexpr int kRefineLetters = 2000;
int RefineLetters(int p) { return p * std::max(3, std::min(kRefineCopies, kRefineLetters / p)); }

// The least period of the k-mer seeds: shorter units are left to the seeds
// of the searches, which find them completely.
constexpr int kLeastKmerPeriod = 7;

// The divisors of a period tried in its place: those up to this many
// letters (the units of microsatellites), and halves, thirds and quarters.
constexpr int kShortUnit = 6;
constexpr int kFewestParts = 4;


// Seeds of periods this close are seeds of one repetition (an inserted or
// deleted letter shifts the distance between copies): up to kPeriodSlack
// letters, one per ten letters of the period, so that small periods are
// never confused, or 2 % of a long period; and so are seeds this many
// letters apart (or a period, if more).
constexpr int kPeriodSlack = 2;
constexpr int kJoinGap = 10;

int Slack(int period) { return std::max(std::min(kPeriodSlack, period / 10), period / 50); }

struct Column {
  Op op;
  int t;  // text letter (for kDelete: the letter after which the unit letter is deleted)
  int j;  // unit letter
};

struct Alignment {
  int score = 0;
  int begin = 0, end = 0;     // text [begin, end)
  std::vector<Column> columns;  // in order
};

int Sigma(std::uint8_t c, std::uint8_t u) { return c < 4 && c == u ? kMatch : kMismatch; }

class Aligner {
 public:
  Aligner(const std::uint8_t *codes, const std::vector<std::uint8_t> &unit)
      : codes_(codes), p_(static_cast<int>(unit.size())), profile_(static_cast<size_t>(5) * p_) {
    for (int c = 0; c < 5; ++c)
      for (int j = 0; j < p_; ++j) profile_[static_cast<size_t>(c) * p_ + j] = Sigma(c, unit[j]);
  }

  // The best local alignment of text [lo, hi) against the unit repeated;
  // with `trace`, its columns too (else only its score and ends).
  Alignment Align(int lo, int hi, bool trace = true) {
    const int rows = hi - lo;
    const int blocks = (rows + kBlock - 1) / kBlock;
    if (trace) {
      kept_.assign(static_cast<size_t>(blocks) * p_, 0);
      keptStart_.assign(static_cast<size_t>(blocks) * p_, 0);
    }
    std::vector<int> prev(p_, 0), cur(p_, 0);
    // Each cell carries where its alignment starts.
    std::vector<int> prevStart(p_, 0), curStart(p_, 0);
    int best = 0, bestT = -1, bestJ = 0, bestBegin = 0;
    for (int r = 0; r < rows; ++r) {
      if (trace && r % kBlock == 0) {
        std::copy(prev.begin(), prev.end(), kept_.begin() + (r / kBlock) * p_);
        std::copy(prevStart.begin(), prevStart.end(), keptStart_.begin() + (r / kBlock) * p_);
      }
      Row(lo + r, prev.data(), cur.data(), nullptr, prevStart.data(), curStart.data());
      int rowBest = 0;
      for (int j = 0; j < p_; ++j) rowBest = std::max(rowBest, cur[j]);
      if (rowBest > best) {
        best = rowBest, bestT = lo + r;
        bestJ = static_cast<int>(std::find(cur.begin(), cur.end(), rowBest) - cur.begin());
        bestBegin = curStart[bestJ];
      }
      std::swap(prev, cur);
      std::swap(prevStart, curStart);
    }
    Alignment a;
    if (bestT < 0) return a;
    a.score = best;
    a.end = bestT + 1;
    if (trace)
      Traceback(lo, bestT, bestJ, a);
    else
      a.begin = bestBegin;
    return a;
  }

 private:
  // Row of text letter `t` from the row before it, with where the
  // alignment of each cell starts; its ops, when wanted. Of two ways to a
  // cell with the same score the one that starts later is taken, so that an
  // alignment never starts with letters that add nothing.
  void Row(int t, const int *prev, int *cur, std::uint8_t *ops, const int *prevStart,
           int *curStart) const {
    if (ops != nullptr)
      RowOf<true>(t, prev, cur, ops, prevStart, curStart);
    else
      RowOf<false>(t, prev, cur, ops, prevStart, curStart);
  }

  template <bool kOps>
  void RowOf(int t, const int *prev, int *cur, std::uint8_t *ops, const int *prevStart,
             int *curStart) const {
    const int *score = &profile_[static_cast<size_t>(codes_[t]) * p_];
    // Cell j from cell j - 1 of the row before (the unit letter before it;
    // for j = 0 the last one, around the end of the unit).
    auto cell = [&](int j, int before) {
      const int diag = prev[before];
      const bool start = diag <= 0;
      int v = (start ? 0 : diag) + score[j];
      int from = start ? t : prevStart[before];
      const int ins = prev[j] + kIndel;
      const bool inserted = ins > v || (ins == v && prevStart[j] > from);
      v = inserted ? ins : v;
      from = inserted ? prevStart[j] : from;
      const bool empty = v <= 0;
      cur[j] = empty ? 0 : v;
      curStart[j] = from;
      if constexpr (kOps) ops[j] = empty ? kEmpty : inserted ? kInsert : start ? kStart : kDiag;
    };
    cell(0, p_ - 1);
    for (int j = 1; j < p_; ++j) cell(j, j - 1);
    // Deletions run along the row, around the end of the unit. A first round
    // from the start of the unit, then a second one carries what came around
    // the end as far as it still changes a cell: a whole turn of deletions
    // never pays, so nothing goes further.
    for (int round = 0; round < 2; ++round) {
      for (int j = 0; j < p_; ++j) {
        const int before = j == 0 ? p_ - 1 : j - 1;
        const int v = cur[before] + kIndel;
        if (v <= 0 || v < cur[j] || (v == cur[j] && curStart[before] <= curStart[j])) {
          if (round == 1) break;
          continue;
        }
        cur[j] = v;
        curStart[j] = curStart[before];
        if constexpr (kOps) ops[j] = kDelete;
      }
    }
  }

  void Traceback(int lo, int t, int j, Alignment &a) {
    std::vector<std::uint8_t> ops;
    std::vector<int> prev(p_), cur(p_), prevStart(p_), curStart(p_);
    int blockFirst = -1;  // first text letter of the block whose ops are held
    std::vector<Column> reversed;
    for (;;) {
      if (blockFirst < 0 || t < blockFirst) {
        int b = (t - lo) / kBlock;
        blockFirst = lo + b * kBlock;
        int last = t;  // rows beyond t are never needed again
        ops.assign(static_cast<size_t>(last - blockFirst + 1) * p_, kEmpty);
        std::copy(kept_.begin() + b * p_, kept_.begin() + (b + 1) * p_, prev.begin());
        std::copy(keptStart_.begin() + b * p_, keptStart_.begin() + (b + 1) * p_, prevStart.begin());
        for (int r = blockFirst; r <= last; ++r) {
          Row(r, prev.data(), cur.data(), ops.data() + static_cast<size_t>(r - blockFirst) * p_,
              prevStart.data(), curStart.data());
          std::swap(prev, cur);
          std::swap(prevStart, curStart);
        }
      }
      std::uint8_t op = ops[static_cast<size_t>(t - blockFirst) * p_ + j];
      if (op == kDelete) {
        reversed.push_back({kDelete, t, j});
        j = j == 0 ? p_ - 1 : j - 1;
        continue;
      }
      reversed.push_back({static_cast<Op>(op), t, j});
      if (op == kStart || op == kEmpty) break;  // kEmpty is never reached from a positive cell
      if (op == kDiag) j = j == 0 ? p_ - 1 : j - 1;
      t -= 1;
    }
    a.begin = t;
    a.columns.assign(reversed.rbegin(), reversed.rend());
  }

  const std::uint8_t *codes_;
  int p_;
  std::vector<int> profile_;  // the score of each letter code against each unit letter
  std::vector<int> kept_;  // the row before each block
  std::vector<int> keptStart_;  // and where its cells' alignments start
};

// The consensus of the aligned copies: at each unit position the letter
// most often aligned to it (a tie keeps the current letter, or else takes
// the first in A, C, G, T order), left out where most copies delete it; and
// after it the letter most often inserted there, where most copies insert
// one. So the unit can gain or lose letters, and its period with them.
std::vector<std::uint8_t> Consensus(const std::uint8_t *codes, const Alignment &a,
                                    const std::vector<std::uint8_t> &unit) {
  const int p = static_cast<int>(unit.size());
  // Per unit position: A, C, G, T aligned, deleted, then the copies that
  // insert after it and their first inserted letter's A, C, G, T.
  constexpr int kFields = 10;
  std::vector<int> n(static_cast<size_t>(p) * kFields, 0);
  bool inserting = false;
  for (const Column &c : a.columns) {
    int *at = &n[static_cast<size_t>(c.j) * kFields];
    switch (c.op) {
      case kStart:
      case kDiag:
        if (codes[c.t] < 4) at[codes[c.t]] += 1;
        inserting = false;
        break;
      case kDelete:
        at[4] += 1;
        inserting = false;
        break;
      case kInsert:
        if (!inserting) {
          at[5] += 1;
          if (codes[c.t] < 4) at[6 + codes[c.t]] += 1;
        }
        inserting = true;
        break;
      default:
        break;
    }
  }
  std::vector<std::uint8_t> next;
  next.reserve(static_cast<size_t>(p) + 1);
  for (int j = 0; j < p; ++j) {
    const int *at = &n[static_cast<size_t>(j) * kFields];
    int best = unit[j] < 4 ? unit[j] : 0;
    for (int x = 0; x < 4; ++x)
      if (at[x] > at[best]) best = x;
    const int passes = at[0] + at[1] + at[2] + at[3] + at[4];
    if (at[4] <= at[best] || p - 1 < 1) next.push_back(static_cast<std::uint8_t>(best));
    if (2 * at[5] > passes) {
      int letter = 0;
      for (int x = 1; x < 4; ++x)
        if (at[6 + x] > at[6 + letter]) letter = x;
      next.push_back(static_cast<std::uint8_t>(letter));
    }
  }
  if (next.empty()) next = unit;
  return next;
}

// The repetition an alignment describes, with the unit rotated to the
// alignment's first unit letter.
Repeat Describe(const std::uint8_t *codes, const Alignment &a, const std::vector<std::uint8_t> &unit) {
  static const char kLetters[] = "ACGTN";
  const int p = static_cast<int>(unit.size());
  Repeat r{};
  r.begin = a.begin;
  r.end = a.end;
  r.period = p;
  r.score = a.score;
  const int phase = a.columns.front().j;
  r.unit.resize(static_cast<size_t>(p));
  for (int j = 0; j < p; ++j) r.unit[j] = kLetters[unit[(phase + j) % p]];
  int unitLetters = 0;
  int copyBegin = a.begin;
  int next = a.begin;  // the text letter after those aligned so far
  for (const Column &c : a.columns) {
    if (c.op != kInsert) {
      if (unitLetters > 0 && unitLetters % p == 0) {
        if (next > copyBegin) r.copies.push_back({copyBegin, next});
        copyBegin = next;
      }
      unitLetters += 1;
    }
    switch (c.op) {
      case kStart:
      case kDiag:
        if (codes[c.t] < 4 && codes[c.t] == unit[c.j])
          r.matches += 1;
        else
          r.mismatches += 1;
        next = c.t + 1;
        break;
      case kInsert:
        r.insertions += 1;
        next = c.t + 1;
        break;
      case kDelete:
        r.deletions += 1;
        break;
      default:
        break;
    }
  }
  if (a.end > copyBegin) r.copies.push_back({copyBegin, a.end});
  r.unitLetters = unitLetters;
  return r;
}

struct Group {
  int begin, end;
  int period;      // of the longest seed
  int seedBegin;   // the longest seed
  int seedEnd;
  int longest;
  std::vector<Seed> seeds;
};

// A starting unit of a group: at each unit position the letter most of the
// longest seed's first `copies` copies from letter `from` on carry (the
// first copy's on a tie).
std::vector<std::uint8_t> StartingUnit(const std::uint8_t *codes, const Group &g, int from,
                                       int copies) {
  const int p = g.period;
  const int begin = std::max(g.seedBegin, std::min(from, g.seedEnd - p));
  const int end = std::min(g.seedEnd, begin + copies * p);
  std::vector<std::uint8_t> unit(static_cast<size_t>(p));
  for (int j = 0; j < p; ++j) {
    int n[5] = {};
    for (int i = begin + j; i < end; i += p) n[codes[i]] += 1;
    int first = codes[begin + j];
    int best = first < 4 ? first : 0;
    for (int x = 0; x < 4; ++x)
      if (n[x] > n[best]) best = x;
    unit[j] = static_cast<std::uint8_t>(best);
  }
  return unit;
}

// Aligns, takes the consensus and realigns while the unit changes and the
// score grows. Returns the best alignment; `unit` becomes its unit.
Alignment Refine(const std::uint8_t *codes, std::vector<std::uint8_t> &unit, int lo, int hi) {
  Alignment best = Aligner(codes, unit).Align(lo, hi);
  for (int round = 1; round < kRounds && best.score > 0; ++round) {
    std::vector<std::uint8_t> next = Consensus(codes, best, unit);
    if (next == unit) break;
    Alignment a = Aligner(codes, next).Align(lo, hi);
    if (a.score <= best.score) break;
    best = std::move(a);
    unit = std::move(next);
  }
  return best;
}

// The unit rotated so that it starts with the alignment's first unit letter
// and cut to its first `period` letters: the starting unit of a smaller
// period over the same letters.
std::vector<std::uint8_t> Rotated(const std::vector<std::uint8_t> &unit, int phase, int period) {
  const int p = static_cast<int>(unit.size());
  std::vector<std::uint8_t> out(static_cast<size_t>(period));
  for (int j = 0; j < period; ++j) out[j] = unit[(phase + j) % p];
  return out;
}

// The alignment of the repetition around text [lo, hi) with `unit`: widened
// while it runs into an end of the stretch aligned (each time twice as far),
// but not past [floor, ceiling), then with the consensus of the whole
// repetition. `known`, when given, is
// the alignment of [lo, hi) with `unit` already made, its consensus taken.
Alignment Whole(const std::uint8_t *codes, int floor, int ceiling, std::vector<std::uint8_t> &unit,
                int lo, int hi, Alignment *known) {
  const int p = static_cast<int>(unit.size());
  int margin = hi - lo;
  Alignment a = known != nullptr ? std::move(*known) : Aligner(codes, unit).Align(lo, hi);
  if (a.score <= 0) return a;
  bool traced = true;  // a holds the columns of the alignment of [lo, hi)
  bool settled = known != nullptr;  // and its consensus is unit
  for (;;) {
    bool left = lo > floor && a.begin - lo < kMargin + p / 4;
    bool right = hi < ceiling && hi - a.end < kMargin + p / 4;
    if (!left && !right) break;
    margin *= 2;
    if (left) lo = std::max(floor, std::min(lo, a.begin - margin));
    if (right) hi = std::min(ceiling, std::max(hi, a.end + margin));
    a = Aligner(codes, unit).Align(lo, hi, false);
    traced = settled = false;
  }
  // The unit refined again on the first copies of the repetition as found
  // (seeds can be as short as two copies), then the whole aligned with it.
  if (!settled && a.end - a.begin > 2 * RefineLetters(p)) {
    std::vector<std::uint8_t> tried = unit;
    Alignment part = Refine(codes, tried, a.begin, a.begin + RefineLetters(p));
    Alignment before = Aligner(codes, unit).Align(a.begin, a.begin + RefineLetters(p), false);
    if (part.score > before.score) unit = std::move(tried), traced = false;
  }
  if (!traced) a = Aligner(codes, unit).Align(lo, hi);
  if (settled) return a;
  std::vector<std::uint8_t> next = Consensus(codes, a, unit);
  if (next != unit) {
    Alignment b = Aligner(codes, next).Align(lo, hi);
    if (b.score > a.score) a = std::move(b), unit = std::move(next);
  }
  return a;
}

// The repetition that group `g` leads to. The unit is refined on a bounded
// stretch around the group's longest seed, then the whole repetition is
// aligned with it.
bool Build(const std::uint8_t *codes, int n, const Group &g, int minPeriod, int minScore,
           Repeat &out) {
  const int p = g.period;
  const int margin = kMargin + p / 2;
  int refineLo = std::max(0, g.seedBegin - margin);
  int refineHi = std::min(n, std::min(g.seedEnd, g.seedBegin + RefineLetters(p)) + margin);
  // The repetition holds the middle of the longest seed. Where the best
  // alignment lies beside it (another repetition, better, in the margin),
  // the stretch is cut short of that one and aligned again.
  const int middle = (g.seedBegin + g.seedEnd) / 2;
  auto holds = [&](const Alignment &x) { return x.begin <= middle && x.end > middle; };
  // The refining stretch holds the first letters of a long seed only: its
  // alignment holds the middle of those.
  const int refineMiddle = (g.seedBegin + std::min(g.seedEnd, refineHi)) / 2;
  auto holdsRefined = [&](const Alignment &x) {
    return x.begin <= refineMiddle && x.end > refineMiddle;
  };
  int floor = 0, ceiling = n;  // how far the stretch may widen
  auto cut = [&](const Alignment &x, int at, int &lo, int &hi) {
    if (x.end <= at)
      lo = floor = std::max(floor, x.end);
    else
      hi = ceiling = std::min(ceiling, x.begin);
  };
  // The seed's first copy, and the majority of its copies: a seed with
  // mismatches starts best from the majority, one whose copies are shifted
  // by indels from its first copy.
  auto startingUnit = [&](Alignment &found) {
    std::vector<std::uint8_t> unit = StartingUnit(codes, g, refineLo, 1);
    found = Aligner(codes, unit).Align(refineLo, refineHi, false);
    std::vector<std::uint8_t> many = StartingUnit(codes, g, refineLo, kRefineCopies);
    if (many != unit) {
      Alignment other = Aligner(codes, many).Align(refineLo, refineHi, false);
      if (other.score > found.score) unit = std::move(many), found = other;
    }
    return unit;
  };
  Alignment start;
  std::vector<std::uint8_t> unit = startingUnit(start);
  int lo = std::max(0, g.begin - margin), hi = std::min(n, g.end + margin);
  // Most groups are a single short seed: the refining stretch is all there is.
  const bool refinedAll = refineLo <= lo && refineHi >= hi;
  // Refining seldom adds much: a lone seed that starts far below the least
  // score is left (most seeds are short runs that occur by chance).
  if (refinedAll && start.score < kHopeless * minScore) return false;
  Alignment refined = Refine(codes, unit, refineLo, refineHi);
  if (refined.score > 0 && !holdsRefined(refined)) {
    cut(refined, refineMiddle, refineLo, refineHi);
    if (refinedAll) lo = refineLo, hi = refineHi;
    unit = startingUnit(start);
    refined = Refine(codes, unit, refineLo, refineHi);
  }
  if (refined.score <= 0) return false;
  std::vector<std::uint8_t> first = unit;
  // Widened as far as the repetition goes, unless that runs into the
  // repetition beside it: then only up to where it was cut.
  Alignment a = Whole(codes, 0, n, unit, refinedAll ? refineLo : lo, refinedAll ? refineHi : hi,
                      refinedAll ? &refined : nullptr);
  if (a.score > 0 && !holds(a) && (floor > 0 || ceiling < n)) {
    unit = first;
    a = Whole(codes, floor, ceiling, unit, refinedAll ? refineLo : lo, refinedAll ? refineHi : hi,
              nullptr);
  }
  if (a.score > 0 && !holds(a)) {
    cut(a, middle, lo, hi);
    unit = first;
    a = Whole(codes, floor, ceiling, unit, lo, hi, nullptr);
  }
  if (a.score <= 0) return false;
  out = Describe(codes, a, unit);
  // The smallest divisor of the period that describes the same letters
  // nearly as well: each tried on the refining stretch first.
  // (Only for a repetition that may be listed.)
  const int q = static_cast<int>(unit.size());
  if (a.score < kSmallerPeriodShare * minScore || out.unitLetters < 2 * q) return true;
  const int mine = Aligner(codes, unit).Align(refineLo, refineHi, false).score;
  for (int d = 1; d < q; ++d) {
    if (q % d != 0 || d < minPeriod || (d > kShortUnit && q / d > kFewestParts)) continue;
    std::vector<std::uint8_t> small = Rotated(unit, a.columns.front().j, d);
    Alignment b = Refine(codes, small, refineLo, refineHi);
    if (b.score <= 0 || b.score < kSmallerPeriodShare * mine) continue;
    b = Whole(codes, floor, ceiling, small, lo, hi, nullptr);
    if (b.score <= 0 || b.score < kSmallerPeriodShare * a.score) continue;
    Repeat r = Describe(codes, b, small);
    if (r.begin <= out.begin + q && r.end >= out.end - q) {
      out = std::move(r);
      break;
    }
  }
  return true;
}

// Two repetitions whose ends lie this few letters apart (both ends
// together) cover the same letters.
constexpr int kSameEnds = 3;

// Periods q and p of the same letters: q within the slack of a multiple of
// p. Returns the multiple, or 0.
int MultipleOf(int q, int p) {
  int m = (q + p / 2) / p;
  if (m < 1) return 0;
  return std::abs(q - m * p) <= Slack(m * p) ? m : 0;
}

bool Covers(const Repeat &outer, const Repeat &inner, int slack) {
  return outer.begin <= inner.begin + slack && outer.end >= inner.end - slack;
}

int Overlap(const Repeat &a, const Repeat &b) {
  return std::max(0, std::min(a.end, b.end) - std::max(a.begin, b.begin));
}

// Keeps, among repetitions of related periods on the same letters, the
// smallest period that scores nearly as well as the best.
std::vector<Repeat> Select(std::vector<Repeat> found, int length) {
  std::stable_sort(found.begin(), found.end(), [](const Repeat &a, const Repeat &b) {
    return std::tie(b.score, a.period, a.begin) < std::tie(a.score, b.period, b.begin);
  });
  // The kept repetitions by the bins of text they reach, so that each is
  // compared only with those near it.
  constexpr int kBin = 1024;
  std::vector<std::vector<int>> bins(static_cast<size_t>(length / kBin) + 1);
  auto file = [&](const Repeat &r, int index) {
    for (int b = r.begin / kBin; b <= (r.end - 1) / kBin; ++b) bins[b].push_back(index);
  };
  std::vector<Repeat> kept;
  std::vector<int> near;
  for (Repeat &c : found) {
    near.clear();
    for (int b = c.begin / kBin; b <= (c.end - 1) / kBin; ++b)
      near.insert(near.end(), bins[b].begin(), bins[b].end());
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    bool drop = false;
    for (int index : near) {
      Repeat &k = kept[index];
      // Any two periods on the same letters (their ends together kSameEnds
      // letters apart, or a tenth of the shorter):
      // a divisor of the other's period if it scores nearly as well, else
      // the better.
      const int ends = std::max(kSameEnds, std::min(c.end - c.begin, k.end - k.begin) / 10);
      if (std::abs(c.begin - k.begin) + std::abs(c.end - k.end) <= ends) {
        if (MultipleOf(k.period, c.period) > 1 && c.score >= kSmallerPeriodShare * k.score)
          k = c, file(k, index);
        drop = true;
        break;
      }
      int shorter = std::min(c.end - c.begin, k.end - k.begin);
      if (2 * Overlap(c, k) < shorter) continue;
      if (MultipleOf(c.period, k.period) == 1 || MultipleOf(k.period, c.period) == 1) {
        drop = true;  // the same repetition, found from other seeds
        break;
      }
      if (MultipleOf(c.period, k.period) > 1 && Covers(k, c, k.period)) {
        drop = true;  // a multiple of a better smaller period
        break;
      }
      if (MultipleOf(k.period, c.period) > 1 && c.score >= kSmallerPeriodShare * k.score &&
          Covers(c, k, c.period)) {
        k = c;  // a smaller period nearly as good
        file(k, index);
        drop = true;
        break;
      }
    }
    if (drop) continue;
    kept.push_back(std::move(c));
    file(kept.back(), static_cast<int>(kept.size()) - 1);
  }
  std::sort(kept.begin(), kept.end(), [](const Repeat &a, const Repeat &b) {
    return std::tie(a.begin, a.end, a.period) < std::tie(b.begin, b.end, b.period);
  });
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const Repeat &a, const Repeat &b) {
                           return a.begin == b.begin && a.end == b.end && a.period == b.period;
                         }),
             kept.end());
  return kept;
}

// Joins seeds of nearly the same period that overlap or lie close together.
std::vector<Group> Join(std::vector<Seed> seeds) {
  std::sort(seeds.begin(), seeds.end(), [](const Seed &a, const Seed &b) {
    return std::tie(a.begin, a.end, a.period) < std::tie(b.begin, b.end, b.period);
  });
  std::vector<Group> done, open;
  for (const Seed &s : seeds) {
    // Groups that no later seed can reach are done.
    for (size_t i = 0; i < open.size();) {
      Group &g = open[i];
      if (g.end + std::max(kJoinGap, g.period) < s.begin) {
        done.push_back(std::move(g));
        open[i] = std::move(open.back());
        open.pop_back();
      } else {
        ++i;
      }
    }
    Group *into = nullptr;
    for (Group &g : open)
      if (std::abs(g.period - s.period) <= Slack(std::max(g.period, s.period)) &&
          s.begin <= g.end + std::max(kJoinGap, g.period)) {
        into = &g;
        break;
      }
    int len = s.end - s.begin;
    if (into == nullptr) {
      open.push_back({s.begin, s.end, s.period, s.begin, s.end, len, {s}});
      continue;
    }
    into->seeds.push_back(s);
    into->end = std::max(into->end, s.end);
    if (len > into->longest) {
      into->longest = len;
      into->period = s.period;
      into->seedBegin = s.begin;
      into->seedEnd = s.end;
    }
  }
  for (Group &g : open) done.push_back(std::move(g));
  std::sort(done.begin(), done.end(), [](const Group &a, const Group &b) {
    return std::tie(a.begin, a.end, a.period) < std::tie(b.begin, b.end, b.period);
  });
  return done;
}

}  // namespace

std::vector<Repeat> FindRepeats(const char *text, int length, std::vector<Seed> seeds,
                                const Settings &settings) {
  std::vector<std::uint8_t> codes(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) codes[i] = static_cast<std::uint8_t>(Code(text[i]));
  if (settings.kmerSeeds) {
    // The searches find the short units completely; k-mers add the longer.
    std::vector<Seed> more = FindKmerSeeds(text, length, std::max(settings.minPeriod, kLeastKmerPeriod),
                                           settings.maxPeriod);
    seeds.insert(seeds.end(), more.begin(), more.end());
  }
  // Seeds outside the text or the periods, or too short for two copies.
  std::erase_if(seeds, [&](const Seed &s) {
    return s.begin < 0 || s.end > length || s.period < 1 || s.end - s.begin < s.period + 1 ||
           s.period < settings.minPeriod - kPeriodSlack || s.period > settings.maxPeriod + kPeriodSlack;
  });
  std::vector<Repeat> found;
  // The repetitions found that reach the group at hand (groups come in
  // order of their first letter): a group inside one of them, of its period,
  // is that repetition again and is not aligned anew; so is one of a
  // multiple of its period inside a long one. So a long repetition is
  // aligned once, whatever its seeds inside it.
  std::vector<size_t> reaching;
  // The groups in order of begin, end and period: the first on top.
  auto later = [](const Group &x, const Group &y) {
    return std::tie(y.begin, y.end, y.period) < std::tie(x.begin, x.end, x.period);
  };
  std::priority_queue<Group, std::vector<Group>, decltype(later)> groups(later,
                                                                         Join(std::move(seeds)));
  while (!groups.empty()) {
    Group g = groups.top();
    groups.pop();
    std::erase_if(reaching, [&](size_t i) { return found[i].end < g.begin; });
    bool inside = false;
    for (size_t i : reaching) {
      const Repeat &r = found[i];
      const int m = MultipleOf(g.period, r.period);
      if ((m == 1 || (m > 1 && r.end - r.begin >= kLongRepeat * g.period)) && r.begin <= g.begin &&
          r.end >= g.end) {
        inside = true;
        break;
      }
    }
    if (inside) continue;
    Repeat r;
    bool built = Build(codes.data(), length, g, settings.minPeriod, settings.minScore, r);
    // The seeds the repetition leaves out (most of their letters outside
    // it) are another repetition's: beside it, with another unit. They are
    // joined anew and taken next, in order.
    // A group that leads to nothing may hold the seeds of another
    // repetition: the seeds but the longest are tried again.
    std::vector<Seed> rest;
    bool skipped = false;
    for (const Seed &s : g.seeds) {
      if (!built && !skipped && s.begin == g.seedBegin && s.end == g.seedEnd && s.period == g.period) {
        skipped = true;
        continue;
      }
      if (!built || 2 * (std::min(s.end, r.end) - std::max(s.begin, r.begin)) < s.end - s.begin)
        rest.push_back(s);
    }
    if (!rest.empty() && rest.size() < g.seeds.size())
      for (Group &h : Join(std::move(rest))) groups.push(std::move(h));
    if (!built) continue;
    found.push_back(std::move(r));
    reaching.push_back(found.size() - 1);
  }
  std::erase_if(found, [&](const Repeat &r) {
    return r.score < settings.minScore || r.unitLetters < 2 * r.period ||
           r.period < settings.minPeriod || r.period > settings.maxPeriod;
  });
  return Select(std::move(found), length);
}

}  // namespace indels
