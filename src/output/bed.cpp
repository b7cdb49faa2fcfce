// BED6+4, 0-based half-open: chrom, start, end, unit, score, strand, then
// period, copies, error rate and length (described in quarn_bed.as).
#include <algorithm>

#include "output/formats.h"

void WriteBedSequence(FILE *out, const SequenceRecords &seq) {
  for (const RepRecord &rep : seq.reps) {
    int score = std::clamp(1000 - ErrorThousandths(rep), 0, 1000);
    std::fprintf(out, "%s\t%d\t%d\t%s\t%d\t.\t%d\t%.2f\t%.3f\t%d\n", seq.name.c_str(), rep.start - 1,
                 rep.end, rep.unit.c_str(), score, rep.period, static_cast<double>(rep.exponent),
                 static_cast<double>(rep.errorRate), rep.length);
  }
}
