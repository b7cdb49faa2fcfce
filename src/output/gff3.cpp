// GFF3: one tandem_repeat feature per repetition, 1-based inclusive, with
// its ID, unit, period, copies and error rate as attributes; a repetition
// with insertions and deletions adds its alignment score (align_score) and
// the share of its alignment's columns that are inserted or deleted letters
// (indel_rate, three decimals like error_rate).
#include <cstring>
#include <string>

#include "output/formats.h"

namespace {

// Characters a seqid may hold unescaped.
bool SeqidChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr(".:^*$@!+_?-|", c) != nullptr);
}

// Characters an attribute value must escape: controls, %, and the
// separators of the attribute column.
bool AttributeReserved(unsigned char c) {
  return c < 0x20 || c == 0x7f || std::strchr("%;=&,", c) != nullptr;
}

std::string Escape(const std::string &text, bool seqid) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (seqid ? SeqidChar(c) : !AttributeReserved(c)) {
      escaped.push_back(ch);
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 15]);
    }
  }
  return escaped;
}

}  // namespace

std::string AttributeText(const std::string &text) { return Escape(text, false); }

void WriteGff3Head(FILE *out) { std::fputs("##gff-version 3\n", out); }

void WriteGff3Sequence(FILE *out, const SequenceRecords &seq) {
  std::string seqid = Escape(seq.name, true);
  // A sequence without letters has no region to declare (and no feature).
  if (seq.letters > 0)
    std::fprintf(out, "##sequence-region %s 1 %lld\n", seqid.c_str(),
                 static_cast<long long>(seq.letters));
  for (const RepRecord &rep : seq.reps) {
    std::string id = seq.name + "_" + std::to_string(rep.start) + "_" + std::to_string(rep.end) +
                     "_p" + std::to_string(rep.period);
    std::fprintf(out,
                 "%s\tquarn\ttandem_repeat\t%d\t%d\t.\t.\t.\tID=%s;Name=%s;period=%d;copies=%.2f;"
                 "error_rate=%.3f",
                 seqid.c_str(), rep.start, rep.end, AttributeText(id).c_str(),
                 AttributeText(rep.unit).c_str(), rep.period, static_cast<double>(rep.exponent),
                 static_cast<double>(rep.errorRate));
    if (HasAlignment(rep))
      std::fprintf(out, ";align_score=%d;indel_rate=%.3f", rep.alignScore, IndelRate(rep));
    std::fputc('\n', out);
  }
}
