/*
 * Binds each -o name to the functions that write it, so a caller finds a row by name and then runs
 * its head, its sequence writer per sequence, and its tail. The helpers below give the writers
 * shared ways to shorten units and express alignment shares.
 */
#include "output/formats.h"

#include <cstring>

#include "output/catalogs.h"
#include "output/html/html.h"

// Rows are filled by position, so trailing fields left out keep their defaults: repeated names
// allowed, plain text, no letters needed.
const OutputFormat kOutputFormats[] = {
    {"bed", nullptr, WriteBedSequence, nullptr, true, GzipForm::BedIndexed},
    {"gff3", WriteGff3Head, WriteGff3Sequence, nullptr, true, GzipForm::GffIndexed},
    {"simplerepeat", nullptr, WriteSimpleRepeatSequence, nullptr, true},
    {"trgt", WriteCatalogHead<kTrgt>, WriteCatalogSequence<kTrgt>, WriteCatalogTail<kTrgt>, false,
     GzipForm::BedIndexed},
    {"eh", WriteCatalogHead<kEh>, WriteCatalogSequence<kEh>, WriteCatalogTail<kEh>},
    {"longtr", WriteCatalogHead<kLongtr>, WriteCatalogSequence<kLongtr>, WriteCatalogTail<kLongtr>},
    {"hipstr", WriteCatalogHead<kHipstr>, WriteCatalogSequence<kHipstr>, WriteCatalogTail<kHipstr>},
    {"gangstr", WriteCatalogHead<kGangstr>, WriteCatalogSequence<kGangstr>,
     WriteCatalogTail<kGangstr>},
    {"straglr", WriteCatalogHead<kStraglr>, WriteCatalogSequence<kStraglr>,
     WriteCatalogTail<kStraglr>},
    {"html", nullptr, WriteHtmlSequence, WriteHtmlTail},
    {"softmask", nullptr, WriteSoftMaskSequence, nullptr, false, GzipForm::Bgzf, true},
    {"hardmask", nullptr, WriteHardMaskSequence, nullptr, false, GzipForm::Bgzf, true},
};
const size_t kOutputFormatCount = sizeof kOutputFormats / sizeof kOutputFormats[0];

const OutputFormat *FindOutputFormat(const char *name, size_t length) {
  // Comparing lengths first keeps a prefix such as "gff" from matching "gff3", and `name` needs no
  // terminator.
  for (const OutputFormat &format : kOutputFormats)
    if (std::strlen(format.name) == length && std::strncmp(format.name, name, length) == 0)
      return &format;
  return nullptr;
}

const char *OutputFormatNames() { return "bed, gff3, simplerepeat, trgt, eh, longtr, hipstr, gangstr, straglr, html, softmask, hardmask"; }

std::string CutUnit(const std::string &unit, int period, size_t room) {
  if (unit.size() <= room) return unit;
  std::string mark = "_len" + std::to_string(period);
  // With period 100 and room 20, "_len100" takes 7 characters and 13 letters stay.
  size_t kept = room > mark.size() ? room - mark.size() : 1;
  // A 6-letter unit with room 5 would become 1 + 5 characters, no shorter, so it returns whole and
  // exceeds `room`.
  if (kept + mark.size() >= unit.size()) return unit;
  return unit.substr(0, kept) + mark;
}

int MatchPercent(const RepRecord &rep) {
  return rep.Columns() > 0 ? RoundedShare(rep.matches, rep.Columns(), 100) : 0;
}

int IndelPercent(const RepRecord &rep) {
  // Summed before rounding: 1 insertion and 1 deletion in 300 columns give 1, not 0 + 0.
  return rep.Columns() > 0 ? RoundedShare(rep.insertions + rep.deletions, rep.Columns(), 100) : 0;
}

double IndelRate(const RepRecord &rep) {
  return rep.Columns() > 0
             ? static_cast<double>(rep.insertions + rep.deletions) / rep.Columns()
             : 0.0;
}
