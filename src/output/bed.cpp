// BED6+4, 0-based half-open: chrom, start, end, unit (the name, at most 255
// characters), score, strand, then period, copies, error rate and length
// (described in quarn_bed.as). A repetition with insertions and deletions
// has the same columns: its copies are its number of copies and its error
// rate 1 - matches / columns of its alignment, so the score is still
// round(1000 × (1 - error rate)) and the readers of the format need nothing
// new.
#include <algorithm>
#include <string>

#include "output/formats.h"

namespace {

// The longest name of the format: a longer unit is cut.
constexpr size_t kNameLimit = 255;

}  // namespace

void WriteBedSequence(FILE *out, const SequenceRecords &seq) {
  for (const RepRecord &rep : seq.reps) {
    int score = std::clamp(1000 - ErrorThousandths(rep), 0, 1000);
    std::string name = CutUnit(rep.unit, rep.period, kNameLimit);
    std::fprintf(out, "%s\t%d\t%d\t%s\t%d\t.\t%d\t%.2f\t%.3f\t%d\n", seq.name.c_str(), rep.start - 1,
                 rep.end, name.c_str(), score, rep.period, static_cast<double>(rep.exponent),
                 static_cast<double>(rep.errorRate), rep.length);
  }
}
