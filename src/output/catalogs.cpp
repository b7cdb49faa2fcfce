#include "output/catalogs.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/status.h"
#include "common/fatal.h"
#include "common/xml_text.h"


namespace {

constexpr size_t kIdLimit = 100;

struct Locus {
  const std::string &name;  // the sequence's
  const RepRecord &rep;
  const std::string &id;
  long long before;  // loci written before this one
};

struct Catalog {
  const char *name;  // as given after -o
  int flank;         // letters needed between a locus and each sequence end; 0: none
  bool regionNames;  // the reader splits sequence names on ':' and '-'
  const char *head;  // start of the file
  const char *tail;  // end of the file
  void (*locus)(FILE *out, const Locus &l);
};

void Trgt(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\tID=%s;MOTIFS=%s;STRUC=(%s)n\n", l.name.c_str(), l.rep.start - 1,
               l.rep.end, l.id.c_str(), l.rep.unit.c_str(), l.rep.unit.c_str());
}

void Eh(FILE *out, const Locus &l) {
  std::fprintf(out,
               "%s\n  {\"LocusId\": \"%s\", \"LocusStructure\": \"(%s)*\", \"ReferenceRegion\": "
               "\"%s:%d-%d\", \"VariantType\": \"Repeat\"}",
               l.before == 0 ? "" : ",", JsonText(l.id).c_str(), l.rep.unit.c_str(),
               JsonText(l.name).c_str(), l.rep.start - 1, l.rep.end);
}

void Longtr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%s\t%s\n", l.name.c_str(), l.rep.start, l.rep.end,
               l.rep.unit.c_str(), l.id.c_str());
}

void Hipstr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%d\t%.2f\t%s\t%s\n", l.name.c_str(), l.rep.start, l.rep.end,
               l.rep.period, static_cast<double>(l.rep.exponent), l.id.c_str(),
               l.rep.unit.c_str());
}

void Gangstr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%d\t%s\n", l.name.c_str(), l.rep.start, l.rep.end, l.rep.period,
               l.rep.unit.c_str());
}

void Straglr(FILE *out, const Locus &l) {
  std::fprintf(out, "%s\t%d\t%d\t%s\n", l.name.c_str(), l.rep.start - 1, l.rep.end,
               l.rep.unit.c_str());
}

// Indexed by CatalogRow.
const Catalog kCatalogs[] = {
    {"trgt", 250, true, "", "", Trgt},
    {"eh", 1000, true, "[", "\n]\n", Eh},
    {"longtr", 0, false, "", "", Longtr},
    {"hipstr", 0, false, "", "", Hipstr},
    {"gangstr", 0, false, "", "", Gangstr},
    {"straglr", 0, false, "", "", Straglr},
};

struct Tally {
  long long written = 0;
  long long nearEnd = 0;   // left out for the flank
  long long badNamed = 0;  // left out for the sequence name
  std::unordered_map<std::string, int> occurrences;  // sequences met per name
};

Tally tallies[sizeof kCatalogs / sizeof kCatalogs[0]];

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
  for (const RepRecord &rep : seq.reps) {
    std::int64_t before = rep.start - 1;
    std::int64_t after = seq.letters - rep.end;
    if (before < catalog.flank || after < catalog.flank) {
      tally.nearEnd += 1;
      continue;
    }
    std::string id = LocusId(seq.name, rep, occurrence);
    catalog.locus(out, Locus{seq.name, rep, id, tally.written});
    tally.written += 1;
  }
}

void Report(int row) {
  const Catalog &catalog = kCatalogs[row];
  const Tally &tally = tallies[row];
  std::fprintf(stderr, "%s: %lld %s written", catalog.name, tally.written,
               tally.written == 1 ? "locus" : "loci");
  if (catalog.flank > 0)
    std::fprintf(stderr, ", %lld skipped within %d letters of a sequence end", tally.nearEnd,
                 catalog.flank);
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

void ResetCatalogs() {
  for (Tally &tally : tallies) tally = Tally{};
}

std::string LocusId(const std::string &name, const RepRecord &rep, int occurrence) {
  std::string head = name;
  head.append("_").append(std::to_string(rep.start - 1));
  head.append("_").append(std::to_string(rep.end)).append("_");
  std::string tail;
  if (occurrence > 1) tail.append("_").append(std::to_string(occurrence));
  if (head.size() + rep.unit.size() + tail.size() <= kIdLimit) return head + rep.unit + tail;
  std::string mark = "_len";
  mark.append(std::to_string(rep.period));
  size_t fixed = head.size() + mark.size() + tail.size();
  size_t kept = fixed < kIdLimit ? kIdLimit - fixed : 1;
  if (kept + mark.size() >= rep.unit.size()) return head + rep.unit + tail;
  return head + rep.unit.substr(0, kept) + mark + tail;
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
