#include "output/catalogs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "common/status.h"
#include "common/fatal.h"
#include "common/xml_text.h"
#include "output/formats.h"


namespace {

constexpr size_t kIdLimit = 100;

// A locus as written: one repetition, or with -compound a chain of
// book-ended or overlapping ones (JoinsChain).
struct Locus {
  const std::string &name;  // the sequence's
  const RepRecord *reps;    // the first repetition of the chain
  size_t count;             // repetitions in the chain
  const std::string &id;
  long long before;  // loci written before this one

  const RepRecord &rep() const { return reps[0]; }
  int start() const { return reps[0].start; }
  int end() const { return reps[count - 1].end; }
};

struct Catalog {
  const char *name;  // as given after -o
  int flank;         // letters needed between a locus and each sequence end or gap; 0: none
  int flankN;        // N's the genotyper takes in each flank; -1: any number
  int maxPeriod;     // the largest period the genotyper takes; 0: any
  bool regionNames;  // the reader splits sequence names on ':' and '-'
  bool compound;     // -compound joins book-ended loci into one
  bool escapedIds;   // the ID stands in a field of ';', '=' and ',': they are percent-encoded
  const char *head;  // start of the file
  const char *tail;  // end of the file
  void (*locus)(FILE *out, const Locus &l);
};

void Trgt(FILE *out, const Locus &l) {
  std::string motifs;  // each unit once, in the order met
  std::string structure;
  for (size_t i = 0; i < l.count; ++i) {
    const std::string &unit = l.reps[i].unit;
    structure.append("(").append(unit).append(")n");
    bool met = false;
    for (size_t j = 0; j < i; ++j) met = met || l.reps[j].unit == unit;
    if (!met) motifs.append(motifs.empty() ? "" : ",").append(unit);
  }
  std::fprintf(out, "%s\t%d\t%d\tID=%s;MOTIFS=%s;STRUC=%s\n", l.name.c_str(), l.start() - 1,
               l.end(), l.id.c_str(), motifs.c_str(), structure.c_str());
}

void Eh(FILE *out, const Locus &l) {
  std::fprintf(out,
               "%s\n  {\"LocusId\": \"%s\", \"LocusStructure\": \"(%s)*\", \"ReferenceRegion\": "
               "\"%s:%d-%d\", \"VariantType\": \"Repeat\"}",
               l.before == 0 ? "" : ",", JsonText(l.id).c_str(), l.rep().unit.c_str(),
               JsonText(l.name).c_str(), l.rep().start - 1, l.rep().end);
}

void Longtr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%s\t%s\n", l.name.c_str(), l.rep().start, l.rep().end,
               l.rep().unit.c_str(), l.id.c_str());
}

void Hipstr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%d\t%.2f\t%s\t%s\n", l.name.c_str(), l.rep().start,
               l.rep().end, l.rep().period, static_cast<double>(l.rep().exponent), l.id.c_str(),
               l.rep().unit.c_str());
}

void Gangstr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%d\t%s\n", l.name.c_str(), l.rep().start, l.rep().end,
               l.rep().period, l.rep().unit.c_str());
}

void Straglr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%s\n", l.name.c_str(), l.rep().start - 1, l.rep().end,
               l.rep().unit.c_str());
}

// Indexed by CatalogRow. The limits are those the genotypers document: the
// flank each reads around a locus (trgt 250, eh 1000), at most 5 N in
// either flank (eh), periods up to 9 (hipstr).
const Catalog kCatalogs[] = {
    {"trgt", 250, -1, 0, true, true, true, "", "", Trgt},
    {"eh", 1000, 5, 0, true, false, false, "[", "\n]\n", Eh},
    {"longtr", 0, -1, 0, false, false, false, "", "", Longtr},
    {"hipstr", 0, -1, 9, false, false, false, "", "", Hipstr},
    {"gangstr", 0, -1, 0, false, false, false, "", "", Gangstr},
    {"straglr", 0, -1, 0, false, false, false, "", "", Straglr},
};

struct Tally {
  long long written = 0;
  long long nearEnd = 0;     // left out for the flank to a sequence end
  long long nearGap = 0;     // left out for a gap in the flank
  long long flankN = 0;      // left out for the N's in the flank
  long long longPeriod = 0;  // left out for the period
  long long badNamed = 0;    // left out for the sequence name
  std::unordered_map<std::string, int> occurrences;  // sequences met per name
};

Tally tallies[sizeof kCatalogs / sizeof kCatalogs[0]];

// The N's of a sequence as the flanks of its loci meet them: its runs of N
// and, with -gaps, those of them long enough to be gaps.
class FlankLetters {
 public:
  explicit FlankLetters(const SequenceRecords &seq) : runs_(seq.nRuns) {
    if (gapLength > 0)
      for (const GapSpan &run : runs_)
        if (run.end - run.begin >= gapLength) gaps_.push_back(run);
  }

  // Whether a letter of a gap lies in the 0-based positions [begin, end).
  bool GapIn(std::int64_t begin, std::int64_t end) const {
    auto run = FirstEndingAfter(gaps_, begin);
    return run != gaps_.end() && run->begin < end;
  }

  // Whether more than `most` letters N lie in [begin, end).
  bool MoreNThan(int most, std::int64_t begin, std::int64_t end) const {
    std::int64_t count = 0;
    for (auto run = FirstEndingAfter(runs_, begin); run != runs_.end() && run->begin < end; ++run) {
      count += std::min<std::int64_t>(run->end, end) - std::max<std::int64_t>(run->begin, begin);
      if (count > most) return true;
    }
    return false;
  }

 private:
  static std::vector<GapSpan>::const_iterator FirstEndingAfter(const std::vector<GapSpan> &runs,
                                                               std::int64_t position) {
    return std::partition_point(runs.begin(), runs.end(),
                                [position](const GapSpan &run) { return run.end <= position; });
  }

  const std::vector<GapSpan> &runs_;
  std::vector<GapSpan> gaps_;
};

// The count a locus of `count` repetitions from `reps` on is left out
// under, or null when the catalog takes it: a period above the catalog's,
// then a flank (the letters before its first letter and after its last)
// shorter than the catalog's, holding a gap or more N than it takes.
long long *SkippedAs(const Catalog &catalog, Tally &tally, const FlankLetters &flanks,
                     std::int64_t letters, const RepRecord *reps, size_t count) {
  if (catalog.maxPeriod > 0)
    for (size_t i = 0; i < count; ++i)
      if (reps[i].period > catalog.maxPeriod) return &tally.longPeriod;
  if (catalog.flank == 0) return nullptr;
  std::int64_t before = reps[0].start - 1;    // 0-based first letter
  std::int64_t after = reps[count - 1].end;   // 0-based, one past the last
  const int flank = catalog.flank;
  if (before < flank || letters - after < flank) return &tally.nearEnd;
  if (flanks.GapIn(before - flank, before) || flanks.GapIn(after, after + flank))
    return &tally.nearGap;
  if (catalog.flankN >= 0 && (flanks.MoreNThan(catalog.flankN, before - flank, before) ||
                              flanks.MoreNThan(catalog.flankN, after, after + flank)))
    return &tally.flankN;
  return nullptr;
}

// Whether `next`, the repetition after a chain that ends at letter
// `chainEnd`, continues the chain: it starts at the letter after that end
// (book-ended) or before it (overlapping in part), and ends beyond it.
bool JoinsChain(const RepRecord &next, int chainEnd) {
  return next.start <= chainEnd + 1 && next.end > chainEnd;
}

// The repetition the ID of a chain is made from: its first letter, its
// last, and the units joined by '_' as its unit.
RepRecord ChainForId(const RepRecord *reps, size_t count) {
  RepRecord chain = reps[0];
  chain.end = reps[count - 1].end;
  for (size_t i = 1; i < count; ++i) chain.unit.append("_").append(reps[i].unit);
  chain.period = static_cast<int>(chain.unit.size());
  return chain;
}

void WriteSequence(int row, FILE *out, const SequenceRecords &seq) {
  const Catalog &catalog = kCatalogs[row];
  Tally &tally = tallies[row];
  int occurrence = ++tally.occurrences[seq.name];
  if (catalog.regionNames && seq.name.find_first_of(":-") != std::string::npos) {
    if (skipBadNames) {
      tally.badNamed += static_cast<long long>(seq.reps.size());
      return;
    }
    std::fprintf(stderr,
                 "Error: -o %s: the sequence name '%s' holds ':' or '-', which split the region "
                 "strings of this format (-skipnames leaves such sequences out)\n",
                 catalog.name, seq.name.c_str());
    EndRun(status::kCatalogName, Closing::Results);
  }
  const std::string idName = catalog.escapedIds ? AttributeText(seq.name) : seq.name;
  const FlankLetters flanks(seq);
  const std::vector<RepRecord> &reps = seq.reps;
  for (size_t i = 0; i < reps.size();) {
    const RepRecord *first = &reps[i];
    size_t count = 1;
    if (catalog.compound && compoundLoci)
      while (i + count < reps.size() && JoinsChain(reps[i + count], reps[i + count - 1].end))
        count += 1;
    i += count;
    if (long long *skipped = SkippedAs(catalog, tally, flanks, seq.letters, first, count)) {
      *skipped += 1;
      continue;
    }
    std::string id = LocusId(idName, count == 1 ? *first : ChainForId(first, count), occurrence);
    catalog.locus(out, Locus{seq.name, first, count, id, tally.written});
    tally.written += 1;
  }
}

// One part of a count line, ", <skipped> skipped <why> <limit><after>",
// written when something was skipped.
void SkippedPart(long long skipped, const char *why, int limit, const char *after) {
  if (skipped > 0) std::fprintf(stderr, ", %lld skipped %s %d%s", skipped, why, limit, after);
}

void Report(int row) {
  const Catalog &catalog = kCatalogs[row];
  const Tally &tally = tallies[row];
  std::fprintf(stderr, "%s: %lld %s written", catalog.name, tally.written,
               tally.written == 1 ? "locus" : "loci");
  if (catalog.flank > 0)
    std::fprintf(stderr, ", %lld skipped within %d letters of a sequence end", tally.nearEnd,
                 catalog.flank);
  SkippedPart(tally.nearGap, "within", catalog.flank, " letters of a gap");
  SkippedPart(tally.flankN, "with more than", catalog.flankN, " N in a flank");
  SkippedPart(tally.longPeriod, "with a period above", catalog.maxPeriod, "");
  if (catalog.regionNames && skipBadNames)
    std::fprintf(stderr, ", %lld skipped in sequences named with ':' or '-'", tally.badNamed);
  std::fputc('\n', stderr);
}

}  // namespace

template <int Row> void WriteCatalogHead(FILE *out) { std::fputs(kCatalogs[Row].head, out); }

template <int Row> void WriteCatalogSequence(FILE *out, const SequenceRecords &seq) {
  WriteSequence(Row, out, seq);
}

template <int Row> void WriteCatalogTail(FILE *out) {
  std::fputs(kCatalogs[Row].tail, out);
  Report(Row);
}

#define QUARN_CATALOG_ROW(row)                                                      \
  template void WriteCatalogHead<row>(FILE *);                                      \
  template void WriteCatalogSequence<row>(FILE *, const SequenceRecords &);         \
  template void WriteCatalogTail<row>(FILE *);
QUARN_CATALOG_ROW(kTrgt)
QUARN_CATALOG_ROW(kEh)
QUARN_CATALOG_ROW(kLongtr)
QUARN_CATALOG_ROW(kHipstr)
QUARN_CATALOG_ROW(kGangstr)
QUARN_CATALOG_ROW(kStraglr)
#undef QUARN_CATALOG_ROW

int LargestCatalogFlank() {
  int largest = 0;
  for (const Catalog &c : kCatalogs) largest = std::max(largest, c.flank);
  return largest;
}

void ResetCatalogs() {
  for (Tally &tally : tallies) tally = Tally{};
}

std::string LocusId(const std::string &name, const RepRecord &rep, int occurrence) {
  std::string head = name;
  head.append("_").append(std::to_string(rep.start - 1));
  head.append("_").append(std::to_string(rep.end)).append("_");
  std::string tail;
  if (occurrence > 1) tail.append("_").append(std::to_string(occurrence));
  size_t fixed = head.size() + tail.size();
  return head + CutUnit(rep.unit, rep.period, fixed < kIdLimit ? kIdLimit - fixed : 0) + tail;
}

std::string JsonText(const std::string &text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json;
  const auto *c = reinterpret_cast<const unsigned char *>(text.c_str());
  const unsigned char *end = c + text.size();
  while (c < end) {
    if (*c == '"' || *c == '\\') {
      json.push_back('\\');
      json.push_back(static_cast<char>(*c++));
    } else if (*c < 0x20) {
      json += "\\u00";
      json.push_back(kHex[*c >> 4]);
      json.push_back(kHex[*c & 15]);
      ++c;
    } else if (*c < 0x80) {
      json.push_back(static_cast<char>(*c++));
    } else {
      int length = XmlCharLength(c);
      if (length > 0) {
        json.append(reinterpret_cast<const char *>(c), static_cast<size_t>(length));
        c += length;
      } else {
        json += "\\ufffd";
        c += -length;
      }
    }
  }
  return json;
}
