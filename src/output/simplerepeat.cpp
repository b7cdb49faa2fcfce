// The 16 columns of the genome-browser repeat track of tandem-repeat finders,
// 0-based half-open like the track: chrom, chromStart, chromEnd, name,
// period, copyNum, consensusSize, perMatch, perIndel, score, A, C, G, T,
// entropy, sequence.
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

}  // namespace

void WriteSimpleRepeatSequence(FILE *out, const SequenceRecords &seq) {
  for (const RepRecord &rep : seq.reps) {
    int copyTenths = RoundedShare(rep.length, rep.period, 10);
    int perMatch = std::clamp(RoundedShare(1000 - ErrorThousandths(rep), 1000, 100), 0, 100);
    // The track's score is unsigned: a repetition with more than two
    // mismatches per seven matches scores 0.
    int score = std::max(0, 2 * rep.matches - 7 * rep.mismatches);
    std::fprintf(out, "%s\t%d\t%d\tquarn\t%d\t%d.%d\t%d\t%d\t0\t%d", seq.name.c_str(),
                 rep.start - 1, rep.end, rep.period, copyTenths / 10, copyTenths % 10, rep.period,
                 perMatch, score);
    for (int count : rep.composition) std::fprintf(out, "\t%d", RoundedShare(count, rep.length, 100));
    std::fprintf(out, "\t%.2f\t%s\n", Entropy(rep), rep.unit.c_str());
  }
}
