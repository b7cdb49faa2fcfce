// Seeds from k-mers that recur at nearly the same distance.
//
// In a tandem repeat of period p, a k-mer that no substitution, insertion or
// deletion touches in two neighbouring copies occurs twice, p letters apart
// (p plus the net number of letters inserted between the two, once indels
// come in). One pass over the text keeps the last occurrence of every
// k-mer; each k-mer whose last occurrence lies at a distance d in the period
// bounds is a match at distance d. A repeat shows as a stretch where matches
// arrive densely at one distance, or at a distance that drifts by a letter
// or two from match to match as indels shift the copies; random text gives
// a thin scatter of matches at every distance.
//
// Every distance keeps a chain: a score that each match adds to and each
// position without one takes from, so that it climbs over a dense stretch and
// falls back outside it (the maximal-segment walk of a log-likelihood ratio
// between the matches of a repeat and those of random text). A match at
// distance d continues the best live chain at d - 2 .. d + 2, so a chain
// follows the drift. A chain ends when its score falls to zero or to a drop
// below its best; one whose best reached kCandidate is a candidate: from the
// first copy of its first match to the end of the match at its best, with
// the mean distance of its matches as the period (the distance that recurs
// most where the copies have no indels; where they have, the distance
// wanders with them, and its mean is the mean length of the copies, which
// no single distance need be). Where indels make the distance drift
// further than a chain follows, the repeat leaves a row of candidates of
// nearly the same period; they are merged into one. A merged
// stretch becomes a seed when its score reaches the threshold of its
// distance, its matches span a good part of its period (two copies of a
// tandem repeat do; two copies of a dispersed repeat a long way apart do
// not), and no other stretch over the same letters explains it.
//
// Only the last occurrence of a k-mer counts, and each match reads five
// chains: the work per letter is bounded whatever the text, and the memory
// is the k-mer tables and one chain per distance.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "indels/indels.h"

namespace indels {
namespace {

// A match at distance d continues a chain at d - kDrift .. d + kDrift.
constexpr int kDrift = 2;
// Distances above this are not searched: longer units are left to the seeds
// from the other searches.
constexpr int kLongestDistance = 2000;

// The k-mers: each serves the distances above those of the one before, up
// to its reach (the last one all that remain), with the score a merged
// stretch needs there to be a seed. A shorter k finds more matches in copies
// with many errors; a longer one recurs by chance less often within a long
// copy (where a chance occurrence hides the match one copy back) and at one
// of the many long distances, and leaves fewer matches to follow. The long
// distances also make the seeds that cost most to align, so their threshold
// is higher: their repeats have long copies and score high. So is the span
// the matches of a seed must have: a repeat with two copies has matches
// over one period (less where the copies have many errors); two copies of
// a dispersed repeat far apart have them over the copies only.
struct KmerUse {
  int k;
  int reach;
  double threshold;
  double leastSpan;  // the least span of the matches of a seed, as a share of its period
};
constexpr std::array<KmerUse, 3> kUses = {{{6, 300, 13, 0.4}, {7, 900, 18, 0.5}, {8, 1 << 30, 30, 0.6}}};
constexpr int kLongestK = 8;

// The walk scores in natural logarithms of likelihood ratios between the
// sparsest repeats the seeds are for, whose copies agree at a share
// kAgreement of their letters (about a sixth of the letters in error), and
// random text. Matches come in runs (a match k + 1 letters long is two k-mer
// matches): a match that does not continue one at the same distance at the
// letter before counts log(starts of runs in a repeat / chance of one) and
// the end of a run; a match that continues one counts log(kAgreement / 1/4);
// every position takes the density of starts of runs in a repeat.
constexpr double kAgreement = 0.7;
// The best score of a chain that makes it a candidate.
constexpr double kCandidate = 8;
// The drop below its best that ends a chain.
constexpr double kDrop = 12;
// A stretch whose evidence is this many times denser than that of a stretch
// it mostly covers explains that one, whatever the two periods.
constexpr double kDenser = 8;
// A stretch of a divisor of the period of a stretch it covers half of
// explains that one with evidence this share as dense.
constexpr double kDivisorShare = 0.75;

// How many positions after its last match a chain with `left` above its
// floor has surely ended, `life` positions taking 1 (2 more than the
// decay takes, so that rounding never ends a live one).
int Life(double left, double life) {
  return static_cast<int>(std::min<double>(left * life + 2, std::numeric_limits<int>::max() / 2));
}

// The position `life` positions after `last`, as far as an int goes.
int Until(int last, int life) {
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{last} + life, std::numeric_limits<int>::max()));
}

// What a match counts and what a position takes, for one k.
struct Scale {
  int k;
  int reach;
  double fresh;      // a match that starts a run
  double extension;  // a match that continues one
  double decay;      // per position
  double threshold;
  double leastSpan;
  double life;    // 1 / decay: positions a score of 1 lasts
  int freshLife;  // positions after which a chain of one match has surely ended
  int extensionLife;
};

Scale ScaleOf(const KmerUse &use) {
  const double startsInRepeat = (1 - kAgreement) * std::pow(kAgreement, use.k);
  // The chance that a k-mer's last occurrence lies at one of the 2 * kDrift
  // + 1 distances a chain takes, not continuing a match.
  const double startsByChance = (2 * kDrift + 1) * 0.75 * std::pow(4.0, -use.k);
  Scale scale{use.k,
              use.reach,
              std::log(startsInRepeat / startsByChance) + std::log((1 - kAgreement) / 0.75),
              std::log(kAgreement / 0.25),
              startsInRepeat,
              use.threshold,
              use.leastSpan,
              1 / startsInRepeat,
              0,
              0};
  scale.freshLife = Life(scale.fresh, scale.life);
  scale.extensionLife = Life(scale.extension, scale.life);
  return scale;
}

// How far apart the periods of candidates over the same letters may lie for
// them to be one repeat: indels make the distance between two copies stray
// by about the square root of the number of indels in a copy.
int Tolerance(int period) {
  return std::max(kDrift, static_cast<int>(0.7 * std::sqrt(static_cast<double>(period))));
}

// What a match reads of a chain, kept apart from the rest so that the five
// chains a match reads lie together (and, before them, where each has
// surely ended: Seeder::expires_).
struct Head {
  int last = -1;         // position of its last match; -1: no chain
  bool single = false;   // its only match is at `last`: its Chain is not written
  bool pending = false;  // its best reached kCandidate: ending it makes a candidate
  double value = 0;      // the score after its last match
  double floor = 0;      // the score at or below which the chain has ended
};

struct Chain {
  int begin = 0;               // first letter of the first copy of its first match
  int firstMatch = 0;          // first letter of its first match
  int bestEnd = 0;             // one past the match where the best was reached
  double best = 0;             // 0: no chain to end
  std::int64_t distances = 0;  // the sum of the distances of its matches
  int matches = 0;
  std::int64_t bestDistances = 0;  // the same up to the best
  int bestMatches = 0;
};

// A stretch that one chain or several merged ones found.
struct Candidate {
  int begin;
  int firstMatch;
  int end;
  std::int64_t distances;
  int matches;
  double score;

  int Period() const { return static_cast<int>((distances + matches / 2) / matches); }
  double Density() const { return score / (end - begin); }
};

class Seeder {
 public:
  // Seeds of the periods lo .. hi from chains for the distances lo ..
  // reach, each distance scored as the first of `scales` that reaches it.
  Seeder(int lo, int hi, int reach, const std::vector<Scale> &scales)
      : lo_(lo),
        hi_(hi),
        reach_(reach),
        scales_(scales),
        scaleAt_(reach + 1),
        expires_(reach + 1 + 2 * kDrift, 0),
        heads_(reach + 1),
        chains_(reach + 1) {
    std::size_t s = 0;
    for (int d = 0; d <= reach; ++d) {
      while (d > scales_[s].reach) ++s;
      scaleAt_[d] = static_cast<std::uint8_t>(s);
    }
  }

  // A match of the k-mer ending at `at` with its last occurrence `distance`
  // letters before, of the scale with index `scale`; `continues` when the
  // k-mer before matched at the same distance.
  void Match(int at, int distance, bool continues, int scale) {
    // Most matches in random text continue no chain: they are told apart
    // first, with no bounds to check (the chains of distances out of range
    // never live).
    const int *expires = &expires_[distance];  // distance - kDrift .. distance + kDrift
    bool any = false;
    for (int j = 0; j <= 2 * kDrift; ++j) any |= at < expires[j];
    const Scale &sc = scales_[scale];
    const double gain = continues ? sc.extension : sc.fresh;
    Head &head = heads_[distance];
    if (!any) {
      End(distance);
      // A chain of one match: its Chain is written when a second one comes.
      head = {at, true, gain >= kCandidate, gain, 0};
      expires_[distance + kDrift] = Until(at, continues ? sc.extensionLife : sc.freshLife);
      return;
    }
    int from = -1;
    double fromValue = 0;
    for (int d = distance - kDrift; d <= distance + kDrift; ++d) {
      if (at >= expires[d - distance + kDrift]) continue;
      const Head &h = heads_[d];
      const double v = h.value - ScaleAt(d).decay * (at - h.last);
      if (v > h.floor && (v > fromValue || (v == fromValue && d == distance))) {
        from = d;
        fromValue = v;
      }
    }
    Chain &chain = chains_[distance];
    if (from != distance) {
      End(distance);
      if (from < 0) {
        head = {at, true, gain >= kCandidate, gain, 0};
        Expire(distance);
        return;
      }
      // The chain moves here: none stays behind.
      chain = Body(from);
      head.floor = heads_[from].floor;
      head.pending = heads_[from].pending;
      heads_[from] = Head();
      expires_[from + kDrift] = 0;
    } else if (head.single) {
      chain = Body(distance);
    }
    head.single = false;
    head.value = fromValue + gain;
    head.last = at;
    chain.distances += distance;
    ++chain.matches;
    if (head.value > chain.best) {
      chain.best = head.value;
      chain.bestEnd = at + 1;
      chain.bestDistances = chain.distances;
      chain.bestMatches = chain.matches;
      head.floor = std::max(0.0, chain.best - kDrop);
      head.pending = chain.best >= kCandidate;
    }
    Expire(distance);
  }

  std::vector<Seed> Finish() {
    for (int d = lo_; d <= reach_; ++d) End(d);
    std::vector<Candidate> merged = Merged();
    std::erase_if(merged, [&](const Candidate &c) {
      const Scale &scale = ScaleAt(c.Period());
      return c.score < scale.threshold || c.end - c.firstMatch < scale.leastSpan * c.Period();
    });
    std::sort(merged.begin(), merged.end(),
              [](const Candidate &a, const Candidate &b) { return a.begin < b.begin; });
    std::vector<Seed> seeds;
    // The stretches that may cover half of the one looked at: those that
    // begin before its middle and end after its begin.
    std::vector<int> open;
    std::size_t next = 0;
    for (const Candidate &c : merged) {
      for (; next < merged.size() && merged[next].begin <= c.begin + (c.end - c.begin) / 2; ++next)
        open.push_back(static_cast<int>(next));
      std::erase_if(open, [&](int k) { return merged[k].end <= c.begin; });
      const bool explained = std::any_of(open.begin(), open.end(),
                                         [&](int k) { return &merged[k] != &c && Explains(merged[k], c); });
      if (!explained) seeds.push_back({c.begin, c.end, std::min(c.Period(), hi_)});
    }
    std::sort(seeds.begin(), seeds.end(), [](const Seed &a, const Seed &b) {
      return a.begin != b.begin ? a.begin < b.begin : a.end != b.end ? a.end < b.end : a.period < b.period;
    });
    return seeds;
  }

 private:
  const Scale &ScaleAt(int distance) const { return scales_[scaleAt_[distance]]; }

  // The chain at `distance`, also one of a single match.
  Chain Body(int distance) const {
    const Head &head = heads_[distance];
    if (!head.single) return chains_[distance];
    const int firstMatch = head.last - ScaleAt(distance).k + 1;
    return {firstMatch - distance, firstMatch, head.last + 1, head.value, distance, 1, distance, 1};
  }

  // Where the chain at `distance` has ended at the latest: the decay has
  // taken its score to the floor.
  void Expire(int distance) {
    const Head &head = heads_[distance];
    expires_[distance + kDrift] = Until(head.last, Life(head.value - head.floor, ScaleAt(distance).life));
  }

  // The chain at `distance` gives way: a candidate when its best reached
  // kCandidate.
  void End(int distance) {
    if (!heads_[distance].pending) return;
    const Chain chain = Body(distance);
    candidates_.push_back(
        {chain.begin, chain.firstMatch, chain.bestEnd, chain.bestDistances, chain.bestMatches, chain.best});
  }

  // The candidates merged: one stretch for those whose periods lie within
  // Tolerance and whose matches overlap or follow within half a period.
  std::vector<Candidate> Merged() {
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate &a, const Candidate &b) { return a.firstMatch < b.firstMatch; });
    std::vector<Candidate> merged;
    std::vector<int> latest(reach_ + 1, -1);  // per period: the last stretch merged with it
    for (const Candidate &c : candidates_) {
      const int period = c.Period();
      const int tolerance = Tolerance(period);
      const int top = std::min(reach_, period + tolerance);
      int into = -1;
      for (int d = std::max(lo_, period - tolerance); d <= top; ++d) {
        const int k = latest[d];
        if (k >= 0 && merged[k].end + period / 2 + 50 >= c.firstMatch &&
            (into < 0 || merged[k].score > merged[into].score))
          into = k;
      }
      if (into < 0) {
        latest[period] = static_cast<int>(merged.size());
        merged.push_back(c);
        continue;
      }
      Candidate &m = merged[into];
      m.begin = std::min(m.begin, c.begin);
      m.end = std::max(m.end, c.end);
      m.distances += c.distances;
      m.matches += c.matches;
      m.score += c.score;
      latest[period] = into;
      latest[m.Period()] = into;
    }
    return merged;
  }

  // Whether stretch d explains c: it covers four fifths of c with evidence
  // kDenser times denser, or half of c with evidence kDivisorShare as dense
  // and a period that divides c's (c's within 2 letters or 2 % of a multiple
  // of it). In a repeat of period p, a k-mer whose copy one period back has
  // an error matches the copy before, 2p back, nearly as often, where the
  // errors are many; the chains at 2p start later, or earlier by a chance
  // match, than those at p.
  static bool Explains(const Candidate &d, const Candidate &c) {
    const int covered = std::min(d.end, c.end) - std::max(d.begin, c.begin);
    const int length = c.end - c.begin;
    if (5 * covered >= 4 * length && d.Density() >= kDenser * c.Density()) return true;
    const int p = d.Period();
    const int q = c.Period();
    if (2 * covered < length || d.Density() < kDivisorShare * c.Density() || p >= q) return false;
    const int multiple = std::max(2, (q + p / 2) / p) * p;
    return std::abs(q - multiple) <= std::max(kDrift, q / 50);
  }

  int lo_;
  int hi_;
  int reach_;
  std::vector<Scale> scales_;
  std::vector<std::uint8_t> scaleAt_;  // by distance
  // By distance, from kDrift below the shortest: where its chain has surely
  // ended (0: no chain).
  std::vector<int> expires_;
  std::vector<Head> heads_;    // by distance
  std::vector<Chain> chains_;  // by distance
  std::vector<Candidate> candidates_;
};

}  // namespace

std::vector<Seed> FindKmerSeeds(const char *text, int length, int minPeriod, int maxPeriod) {
  // Two copies of the period at the least.
  const int lo = std::max(minPeriod, 1);
  const int hi = std::min({maxPeriod, kLongestDistance, length / 2});
  if (lo > hi) return {};
  // The distance between two copies strays above the period as often as
  // below it: the chains reach beyond the longest period, and a seed whose
  // period comes out there takes the longest.
  const int reach = hi + Tolerance(hi);
  std::vector<Scale> scales;
  for (const KmerUse &use : kUses) {
    scales.push_back(ScaleOf(use));
    if (use.reach >= reach) break;
  }
  scales.back().reach = reach;
  const int count = static_cast<int>(scales.size());
  Seeder seeder(lo, hi, reach, scales);

  // Per scale in use: its table of the last occurrence of each k-mer, the
  // shortest distance it serves, and the distance of the match of the k-mer
  // before (0: none). The tables hold positions plus `offset`, 0 for a k-mer
  // not seen yet, so that one unsigned comparison finds the distances in
  // range.
  std::array<std::vector<std::uint32_t>, kUses.size()> last;
  std::array<std::uint32_t, kUses.size()> nearest{};
  std::array<std::uint32_t, kUses.size()> span{};  // reach - nearest
  std::array<int, kUses.size()> before{};
  for (int s = 0; s < count; ++s) {
    last[s].assign(std::size_t{1} << (2 * kUses[s].k), 0);
    nearest[s] = static_cast<std::uint32_t>(s == 0 ? lo : std::max(lo, scales[s - 1].reach + 1));
    span[s] = static_cast<std::uint32_t>(scales[s].reach) - nearest[s];
  }
  const auto offset = static_cast<std::uint32_t>(reach + 1);
  std::array<std::uint8_t, 256> codes;
  for (int c = 0; c < 256; ++c) codes[c] = static_cast<std::uint8_t>(Code(static_cast<char>(c)));

  std::uint32_t code = 0;
  int valid = 0;  // letters of A, C, G, T ending here, up to kLongestK
  int i = 0;
  // The k-mer of scale S ending at i.
  auto step = [&]<int S>() {
    constexpr int k = kUses[S].k;
    if (S >= count || valid < k) return;
    std::uint32_t &at = last[S][code & ((1u << (2 * k)) - 1)];
    const std::uint32_t here = static_cast<std::uint32_t>(i) + offset;
    const std::uint32_t distance = here - at;
    at = here;
    if (distance - nearest[S] <= span[S]) {
      seeder.Match(i, static_cast<int>(distance), static_cast<int>(distance) == before[S], S);
      before[S] = static_cast<int>(distance);
    } else {
      before[S] = 0;
    }
  };
  static_assert(kUses.size() == 3 && kUses.back().k == kLongestK);
  for (; i < length; ++i) {
    const std::uint32_t letter = codes[static_cast<unsigned char>(text[i])];
    if (letter == 4) {
      valid = 0;
      before.fill(0);
      continue;
    }
    code = code << 2 | letter;
    valid = std::min(valid + 1, kLongestK);
    step.template operator()<0>();
    step.template operator()<1>();
    step.template operator()<2>();
  }
  return seeder.Finish();
}

}  // namespace indels
