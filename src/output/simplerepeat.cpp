// The 16 columns of the genome-browser repeat track of tandem-repeat finders,
// 0-based half-open like the track: chrom, chromStart, chromEnd, name,
// period, copyNum, consensusSize, perMatch, perIndel, score, A, C, G, T,
// entropy, sequence. For every repetition: consensusSize is the period (the
// unit's letters), A, C, G and T the rounded percent composition of the
// repetition's letters, entropy that composition's, sequence the unit (with
// insertions and deletions, the alignment's consensus). copyNum, perMatch,
// perIndel and score depend on the kind of repetition: see TrackFigures.
#include <algorithm>
#include <cmath>

#include "output/formats.h"

namespace {

// Shannon entropy of the A/C/G/T composition, in bits.
double Entropy(const RepRecord &rep) {
  double bits = 0.0;
  for (int count : rep.composition) {
    if (count == 0) continue;
    double p = static_cast<double>(count) / rep.length;
    bits -= p * std::log2(p);
  }
  return bits;
}

// The columns that depend on the kind of repetition: copyNum in tenths
// (written with one decimal), perMatch, perIndel and score.
struct TrackFigures {
  int copyTenths, perMatch, perIndel, score;
};

// Those of a repetition without insertions and deletions: length / period;
// 1 - the listed error rate; 0; 2 × matches - 7 × mismatches over the letter
// pairs one period apart (the track's score is unsigned: a repetition with
// more than two mismatches per seven matches scores 0).
TrackFigures PairFigures(const RepRecord &rep) {
  return {RoundedShare(rep.length, rep.period, 10),
          std::clamp(RoundedShare(1000 - ErrorThousandths(rep), 1000, 100), 0, 100), 0,
          std::max(0, 2 * rep.matches - 7 * rep.mismatches)};
}

// Those of a repetition with insertions and deletions, from its alignment
// to the unit repeated, as the track defines the columns: copyNum the number
// of copies (the unit letters the alignment runs through, matches +
// mismatches + deletions, over the period); perMatch the percentage of the
// alignment's columns that are matches, perIndel that of its inserted and
// deleted letters (both as the listing rounds them); score the alignment
// score itself (+2 a match, -7 a mismatch or indel letter), which -minscore
// keeps at least 1.
TrackFigures AlignmentFigures(const RepRecord &rep) {
  return {RoundedShare(rep.matches + rep.mismatches + rep.deletions, rep.period, 10),
          MatchPercent(rep), IndelPercent(rep), std::max(0, rep.alignScore)};
}

}  // namespace

void WriteSimpleRepeatSequence(FILE *out, const SequenceRecords &seq) {
  for (const RepRecord &rep : seq.reps) {
    TrackFigures f = HasAlignment(rep) ? AlignmentFigures(rep) : PairFigures(rep);
    std::fprintf(out, "%s\t%d\t%d\tquarn\t%d\t%d.%d\t%d\t%d\t%d\t%d", seq.name.c_str(),
                 rep.start - 1, rep.end, rep.period, f.copyTenths / 10, f.copyTenths % 10,
                 rep.period, f.perMatch, f.perIndel, f.score);
    for (int count : rep.composition) std::fprintf(out, "\t%d", RoundedShare(count, rep.length, 100));
    std::fprintf(out, "\t%.2f\t%s\n", Entropy(rep), rep.unit.c_str());
  }
}
