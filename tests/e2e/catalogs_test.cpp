// The genotyper catalogs end to end: hand-derived files of one record with
// loci near both ends, overlapping loci and a unit too long for the ID,
// checked against the BED file of the same run; a JSON parser on eh; the
// greedy choice of -nooverlap; the name guard and its switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

const std::string kFixtures = QUARN_FIXTURES;
const long kLetters = 2600;  // of the record chrA in catalogs.fa

std::string Fixture(const std::string &name) { return ReadFile(kFixtures + "/" + name); }

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  std::stringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

const char *const kCatalogs[] = {"trgt", "eh", "longtr", "hipstr", "gangstr", "straglr"};

struct CatalogRun {
  std::string dir;
  RunResult result;
  std::string File(const std::string &format) const { return ReadFile(dir + "/out." + format); }
};

// The fixture with every catalog and BED as out.<format>.
CatalogRun RunCatalogs(std::vector<std::string> extra, const std::string &fasta) {
  std::vector<std::string> args = {"-fasta"};
  args.insert(args.end(), extra.begin(), extra.end());
  for (const char *f : kCatalogs) args.insert(args.end(), {"-o", std::string(f) + "=out." + f});
  args.insert(args.end(), {"-o", "bed=out.bed", "@"});
  CatalogRun run;
  run.result = RunQuarnOnFile(args, fasta, &run.dir);
  return run;
}

// Start, end (BED's, 0-based half-open) and unit of each BED row.
struct Span {
  long start, end;
  std::string unit;
};

std::vector<Span> BedSpans(const std::string &bed) {
  std::vector<Span> spans;
  for (const std::string &line : Lines(bed)) {
    std::vector<std::string> w = Words(line);
    spans.push_back({std::stol(w[1]), std::stol(w[2]), w[3]});
  }
  return spans;
}

// Column `start`, `end` and `unit` (0-based field numbers) of each row of a
// tab-separated catalog, the start shifted back to 0-based by `shift`.
std::vector<Span> CatalogSpans(const std::string &text, int startField, int unitField, long shift) {
  std::vector<Span> spans;
  for (const std::string &line : Lines(text)) {
    std::vector<std::string> w = Words(line);
    spans.push_back({std::stol(w[startField]) - shift, std::stol(w[startField + 1]),
                     w[static_cast<size_t>(unitField)]});
  }
  return spans;
}

bool SameSpans(const std::vector<Span> &a, const std::vector<Span> &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Span &x, const Span &y) {
           return x.start == y.start && x.end == y.end && x.unit == y.unit;
         });
}

std::vector<Span> AwayFromTheEnds(const std::vector<Span> &spans, long flank) {
  std::vector<Span> kept;
  for (const Span &s : spans)
    if (s.start >= flank && kLetters - s.end >= flank) kept.push_back(s);
  return kept;
}

void CheckAgainstBed(const CatalogRun &run) {
  std::vector<Span> bed = BedSpans(run.File("bed"));
  ASSERT_FALSE(bed.empty());
  // chrom, start, end, then the unit in its column; 1-based starts shifted.
  EXPECT_TRUE(SameSpans(CatalogSpans(run.File("straglr"), 1, 3, 0), bed));
  EXPECT_TRUE(SameSpans(CatalogSpans(run.File("longtr"), 1, 3, 1), bed));
  EXPECT_TRUE(SameSpans(CatalogSpans(run.File("hipstr"), 1, 6, 1), bed));
  EXPECT_TRUE(SameSpans(CatalogSpans(run.File("gangstr"), 1, 4, 1), bed));
  std::vector<Span> trgt;
  for (const std::string &line : Lines(run.File("trgt"))) {
    std::vector<std::string> w = Words(line);
    size_t motifs = w[3].find(";MOTIFS=") + 8;
    trgt.push_back({std::stol(w[1]), std::stol(w[2]), w[3].substr(motifs, w[3].find(';', motifs) - motifs)});
  }
  EXPECT_TRUE(SameSpans(trgt, AwayFromTheEnds(bed, 250)));
  int status = -1;
  std::string eh = RunShell("jq -r '.[] | .ReferenceRegion + \" \" + (.LocusStructure | ltrimstr(\"(\") "
                         "| rtrimstr(\")*\"))' " + run.dir + "/out.eh",
                         &status);
  ASSERT_EQ(status, 0);
  std::vector<Span> ehSpans;
  for (const std::string &line : Lines(eh)) {
    long start = 0, end = 0;
    char unit[256] = "";
    ASSERT_EQ(std::sscanf(line.c_str(), "chrA:%ld-%ld %255s", &start, &end, unit), 3) << line;
    ehSpans.push_back({start, end, unit});
  }
  EXPECT_TRUE(SameSpans(ehSpans, AwayFromTheEnds(bed, 1000)));
}

TEST(Catalogs, HandDerivedFilesAgreeWithTheBedOfTheSameRun) {
  CatalogRun run = RunCatalogs({}, Fixture("catalogs.fa"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  for (const char *f : kCatalogs) EXPECT_EQ(run.File(f), Fixture(std::string("catalogs.") + f)) << f;
  // 11 loci: 3 of them within 250 letters of an end, 4 more within 1000.
  EXPECT_EQ(run.result.err,
            "trgt: 8 loci written, 3 skipped within 250 letters of a sequence end\n"
            "eh: 7 loci written, 4 skipped within 1000 letters of a sequence end\n"
            "longtr: 11 loci written\nhipstr: 11 loci written\ngangstr: 11 loci written\n"
            "straglr: 11 loci written\n");
  CheckAgainstBed(run);
  // The text report is that of the run without -o.
  RunResult plain = RunQuarnOnFile({"-fasta", "@"}, Fixture("catalogs.fa"));
  EXPECT_EQ(run.result.out, plain.out);
}

TEST(Catalogs, EhIsValidJsonAndTrgtHasFourFieldsAndUniqueIds) {
  // The record twice under one name: IDs stay unique.
  CatalogRun run = RunCatalogs({}, Fixture("catalogs.fa") + Fixture("catalogs.fa"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::set<std::string> ids;
  std::vector<std::string> trgt = Lines(run.File("trgt"));
  ASSERT_EQ(trgt.size(), 16u);
  for (const std::string &line : trgt) {
    std::vector<std::string> w = Words(line);
    ASSERT_EQ(w.size(), 4u) << line;
    ASSERT_EQ(w[3].rfind("ID=", 0), 0u) << line;
    EXPECT_TRUE(ids.insert(w[3].substr(3, w[3].find(';') - 3)).second) << line;
  }
  int status = -1;
  std::string checked = RunShell(
      "jq -r 'length, ([.[].LocusId] | unique | length), "
      "all(.[]; keys == [\"LocusId\", \"LocusStructure\", \"ReferenceRegion\", \"VariantType\"] "
      "and .VariantType == \"Repeat\")' " + run.dir + "/out.eh",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(checked, "14\n14\ntrue\n");

  // Names are escaped: a quote and a backslash in the name stay valid JSON.
  std::string dir;
  std::string fasta = ">q\"b\\\n" + Fixture("catalogs.fa").substr(6);
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "eh=out.eh", "@"}, fasta, &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  checked = RunShell("jq -r '.[0].ReferenceRegion, .[0].LocusId' " + dir + "/out.eh", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(checked, "q\"b\\:1100-1110\nq\"b\\_1100_1110_A\n");
}

// The rows of `text` whose 0-based starts (field `field`, shifted by `shift`)
// are not in `dropped`.
std::string Without(const std::string &text, const std::set<long> &dropped, int field, long shift) {
  std::string kept;
  for (const std::string &line : Lines(text)) {
    if (line == "[" || line == "]") {
      kept += line + "\n";
      continue;
    }
    long start = 0;
    if (field < 0) {
      start = std::stol(line.substr(line.find("\"chrA:") + 6));
    } else {
      start = std::stol(Words(line)[static_cast<size_t>(field)]) - shift;
    }
    if (dropped.count(start) == 0) kept += line + "\n";
  }
  return kept;
}

std::string EhWithout(const std::string &eh, const std::set<long> &dropped) {
  // Entries are one line each; the last has no comma.
  std::string kept = Without(eh, dropped, -1, 0);
  std::vector<std::string> lines = Lines(kept);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == ',') line.pop_back();
    bool entry = line != "[" && line != "]";
    bool last = i + 2 >= lines.size();
    out += line + (entry && !last ? ",\n" : "\n");
  }
  return out;
}

TEST(Catalogs, NoOverlapKeepsTheBestOfEachOverlapInEveryOutput) {
  CatalogRun run = RunCatalogs({"-nooverlap", "-xmloutput", "r.xml"}, Fixture("catalogs.fa"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // A-run (0-based 1100) | AC 1109..1123 | C-run 1122: the 14 letters of AC
  // outweigh each run of 10, so both runs go, though they do not overlap
  // each other. T-run 1200 and TG 1211, 12 letters each: the period 1 stays.
  std::set<long> dropped = {1100, 1122, 1211};
  EXPECT_EQ(run.File("trgt"), Without(Fixture("catalogs.trgt"), dropped, 1, 0));
  EXPECT_EQ(run.File("straglr"), Without(Fixture("catalogs.straglr"), dropped, 1, 0));
  EXPECT_EQ(run.File("longtr"), Without(Fixture("catalogs.longtr"), dropped, 1, 1));
  EXPECT_EQ(run.File("hipstr"), Without(Fixture("catalogs.hipstr"), dropped, 1, 1));
  EXPECT_EQ(run.File("gangstr"), Without(Fixture("catalogs.gangstr"), dropped, 1, 1));
  EXPECT_EQ(run.File("eh"), EhWithout(Fixture("catalogs.eh"), dropped));
  EXPECT_EQ(run.result.err,
            "trgt: 5 loci written, 3 skipped within 250 letters of a sequence end\n"
            "eh: 4 loci written, 4 skipped within 1000 letters of a sequence end\n"
            "longtr: 8 loci written\nhipstr: 8 loci written\ngangstr: 8 loci written\n"
            "straglr: 8 loci written\n");
  CheckAgainstBed(run);
  std::vector<Span> bed = BedSpans(run.File("bed"));
  ASSERT_EQ(bed.size(), 8u);
  for (size_t i = 1; i < bed.size(); ++i) EXPECT_LE(bed[i - 1].end, bed[i].start);
  // The text report and the XML report are those of the run without it.
  CatalogRun plain = RunCatalogs({"-xmloutput", "r.xml"}, Fixture("catalogs.fa"));
  EXPECT_EQ(run.result.out, plain.result.out);
  EXPECT_EQ(ReadFile(run.dir + "/r.xml"), ReadFile(plain.dir + "/r.xml"));
}

struct NameCase {
  const char *label;
  std::vector<std::string> args;  // before the file
  int status;
  std::string err;
  std::vector<std::string> files;  // in the directory afterwards, seq.fa aside
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class NameGuard : public ::testing::TestWithParam<NameCase> {};

// A record whose name holds ':' or '-' between two good ones.
const char kNames[] =
    ">good\nACGTACGTACGTACGTAC\n>chr1:5-9\nACGTACGTACGTACGTAC\n>ok\nTTTTTTTTTTTTTTTTTTTT\n";

TEST_P(NameGuard, SplitNamesEndTheRunOrAreSkipped) {
  const NameCase &c = GetParam();
  std::string dir;
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "-fasta");
  args.push_back("@");
  RunResult r = RunQuarnOnFile(args, kNames, &dir);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  std::vector<std::string> files = c.files;
  files.push_back("seq.fa");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(DirEntries(dir), files);
}

const NameCase kNameCases[] = {
    {"TrgtError", {"-o", "longtr=l", "-o", "trgt=t"}, 26,
     "Error: -o trgt: the sequence name 'chr1:5-9' holds ':' or '-', which split the region "
     "strings of this format (-skipnames leaves such sequences out)\n",
     {}},
    {"EhError", {"-o", "eh=e"}, 26,
     "Error: -o eh: the sequence name 'chr1:5-9' holds ':' or '-', which split the region "
     "strings of this format (-skipnames leaves such sequences out)\n",
     {}},
    // Skipped: counted apart from the loci too near an end; the other
    // formats keep the record.
    {"Skipped", {"-skipnames", "-o", "trgt=t", "-o", "eh=e", "-o", "straglr=s"}, 0,
     "trgt: 0 loci written, 2 skipped within 250 letters of a sequence end, 1 skipped in "
     "sequences named with ':' or '-'\n"
     "eh: 0 loci written, 2 skipped within 1000 letters of a sequence end, 1 skipped in "
     "sequences named with ':' or '-'\n"
     "straglr: 3 loci written\n",
     {"e", "s", "t"}},
    {"OtherFormatsTakeTheName", {"-o", "gangstr=g", "-o", "hipstr=h"}, 0,
     "gangstr: 3 loci written\nhipstr: 3 loci written\n", {"g", "h"}},
};

INSTANTIATE_TEST_SUITE_P(Catalogs, NameGuard, ::testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Catalogs, SkippedNamesLeaveTheOthersWhole) {
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-skipnames", "-o", "straglr=s", "-o", "trgt=t", "@"},
                               kNames, &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/s"),
            "good\t0\t18\tACGT\nchr1:5-9\t0\t18\tACGT\nok\t0\t20\tT\n");
  EXPECT_EQ(ReadFile(dir + "/t"), "");
}

}  // namespace
