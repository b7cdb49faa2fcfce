// The genotyper catalogs end to end: hand-derived files of one record with
// loci near both ends, overlapping loci and a unit too long for the ID,
// checked against the BED file of the same run; a JSON parser on eh; the
// greedy choice of -nooverlap; the name guards (also of the formats that
// cannot hold a name twice) and their switch; flanks that
// meet a gap or N's; the period limit of hipstr; the compound loci of
// -compound; names escaped in the trgt ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// The spans of periods (unit lengths) up to `most`.
std::vector<Span> PeriodsUpTo(const std::vector<Span> &spans, size_t most) {
  std::vector<Span> kept;
  for (const Span &s : spans)
    if (s.unit.size() <= most) kept.push_back(s);
  return kept;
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
  EXPECT_TRUE(SameSpans(CatalogSpans(run.File("hipstr"), 1, 6, 1), PeriodsUpTo(bed, 9)));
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
  // 11 loci: 3 of them within 250 letters of an end, 4 more within 1000;
  // one of period 90, beyond hipstr's 9.
  EXPECT_EQ(run.result.err,
            "trgt: 8 loci written, 3 skipped within 250 letters of a sequence end\n"
            "eh: 7 loci written, 4 skipped within 1000 letters of a sequence end\n"
            "longtr: 11 loci written\nhipstr: 10 loci written, 1 skipped with a period above 9\n"
            "gangstr: 11 loci written\n"
            "straglr: 11 loci written\n");
  CheckAgainstBed(run);
  // The text report is that of the run without -o.
  RunResult plain = RunQuarnOnFile({"-fasta", "@"}, Fixture("catalogs.fa"));
  EXPECT_EQ(run.result.out, plain.out);
}

TEST(Catalogs, EhIsValidJsonAndTrgtHasFourFieldsAndUniqueIds) {
  // The record twice under one name: IDs stay unique (the BED of the run
  // takes the first record only).
  CatalogRun run = RunCatalogs({"-skipnames"}, Fixture("catalogs.fa") + Fixture("catalogs.fa"));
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
            "longtr: 8 loci written\nhipstr: 7 loci written, 1 skipped with a period above 9\n"
            "gangstr: 8 loci written\n"
            "straglr: 8 loci written\n");
  CheckAgainstBed(run);
  std::vector<Span> bed = BedSpans(run.File("bed"));
  ASSERT_EQ(bed.size(), 8u);
  for (size_t i = 1; i < bed.size(); ++i) EXPECT_LE(bed[i - 1].end, bed[i].start);
  // The text report and the XML report are those of the run without it.
  CatalogRun plain = RunCatalogs({"-xmloutput", "r.xml"}, Fixture("catalogs.fa"));
  EXPECT_EQ(run.result.out, plain.result.out);
  EXPECT_EQ(MaskXmlTime(ReadFile(run.dir + "/r.xml")), MaskXmlTime(ReadFile(plain.dir + "/r.xml")));
}

// A record whose name holds ':' or '-' between two good ones.
const char kNames[] =
    ">good\nACGTACGTACGTACGTAC\n>chr1:5-9\nACGTACGTACGTACGTAC\n>ok\nTTTTTTTTTTTTTTTTTTTT\n";
// The name d on the first and the third record.
const char kTwice[] =
    ">d\nACGTACGTACGTACGTAC\n>e\nTTTTTTTTTTTTTTTTTTTT\n>d extra\nACGTACGTACGTACGTAC\n";

std::string TwiceError(const char *format) {
  return std::string("Error: -o ") + format +
         ": the sequence name 'd' is that of an earlier sequence, and this format cannot hold "
         "two sequences of one name (-skipnames leaves the later ones out)\n";
}

struct NameCase {
  const char *label;
  std::vector<std::string> args;  // before the file
  int status;
  std::string err;
  std::vector<std::string> files;  // in the directory afterwards, seq.fa aside
  const char *input = kNames;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class NameGuard : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameGuard, NamesAFormatCannotHoldEndTheRunOrAreSkipped) {
  const NameCase &c = GetParam();
  std::string dir;
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "-fasta");
  args.push_back("@");
  RunResult r = RunQuarnOnFile(args, c.input, &dir);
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
    // A name met twice: an error for the formats sorted by sequence or
    // declaring each sequence once.
    {"BedTwice", {"-o", "straglr=s", "-o", "bed=b"}, 26, TwiceError("bed"), {}, kTwice},
    {"Gff3Twice", {"-o", "gff3=g"}, 26, TwiceError("gff3"), {}, kTwice},
    {"SimpleRepeatTwice", {"-o", "simplerepeat=r"}, 26, TwiceError("simplerepeat"), {}, kTwice},
    {"TwiceSkipped", {"-skipnames", "-o", "bed=b", "-o", "gff3=g"}, 0,
     "bed: 1 sequence named as an earlier one skipped, with 1 repetition\n"
     "gff3: 1 sequence named as an earlier one skipped, with 1 repetition\n",
     {"b", "g"}, kTwice},
    // The catalogs tell the records apart in their IDs; the page numbers them.
    {"OthersHoldATwiceName", {"-o", "straglr=s", "-o", "html=h"}, 0, "straglr: 3 loci written\n",
     {"h", "s"}, kTwice},
};

INSTANTIATE_TEST_SUITE_P(Catalogs, NameGuard, ::testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Catalogs, SkippedNamesLeaveTheOthersWhole) {
  const struct {
    const char *input;
    std::vector<std::string> outputs;                        // -o values
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
  } cases[] = {
      {kNames, {"straglr=s", "trgt=t"},
       {{"s", "good\t0\t18\tACGT\nchr1:5-9\t0\t18\tACGT\nok\t0\t20\tT\n"}, {"t", ""}}},
      // The first record of the name stays in BED and GFF3.
      {kTwice, {"bed=b", "gff3=g"},
       {{"b",
         "d\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n"
         "e\t0\t20\tT\t1000\t.\t1\t20.00\t0.000\t20\n"},
        {"g",
         "##gff-version 3\n##sequence-region d 1 18\n"
         "d\tquarn\ttandem_repeat\t1\t18\t.\t.\t.\tID=d_1_18_p4;Name=ACGT;period=4;"
         "copies=4.50;error_rate=0.000\n"
         "##sequence-region e 1 20\n"
         "e\tquarn\ttandem_repeat\t1\t20\t.\t.\t.\tID=e_1_20_p1;Name=T;period=1;"
         "copies=20.00;error_rate=0.000\n"}}},
  };
  for (const auto &c : cases) {
    std::string dir;
    std::vector<std::string> args = {"-fasta", "-skipnames"};
    for (const std::string &o : c.outputs) args.insert(args.end(), {"-o", o});
    args.push_back("@");
    RunResult r = RunQuarnOnFile(args, c.input, &dir);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto &[name, contents] : c.files) EXPECT_EQ(ReadFile(dir + "/" + name), contents);
  }
}

// flanks.fa: 8000 letters, a gap of 100 N at 0-based [3000, 3100), the N's
// 5000, 5002, ..., 5010 and 5500, 5502, ..., 5508, and five loci (0-based
// starts; the letters beside them extend two of them):
//   2800 (GATA)5 and GA, its right flank reaching the gap after 178 letters;
//   3250 (CAG)8, 150 letters after the gap;  3700 (TG)10, 600 after it;
//   4500 (AAT)7, 6 + 5 N in the 1000 letters after it;
//   6099 A(CA)10, 5 N in the 1000 letters before it.
const long kFlankLoci[] = {2800, 3250, 3700, 4500, 6099};

// The 0-based starts of the loci of a catalog file of chrF.
std::vector<long> Starts(const std::string &format, const std::string &text) {
  std::vector<long> starts;
  for (const std::string &line : Lines(text)) {
    if (format == "eh") {
      size_t at = line.find("\"chrF:");
      if (at != std::string::npos) starts.push_back(std::stol(line.substr(at + 6)));
      continue;
    }
    bool oneBased = format == "longtr" || format == "hipstr" || format == "gangstr";
    starts.push_back(std::stol(Words(line)[1]) - (oneBased ? 1 : 0));
  }
  return starts;
}

struct FlankCase {
  const char *label;
  std::vector<std::string> args;
  std::vector<long> trgt, eh, others;  // starts kept
  std::string err;
};

void PrintTo(const FlankCase &c, std::ostream *os) { *os << c.label; }

class Flanks : public ::testing::TestWithParam<FlankCase> {};

TEST_P(Flanks, GapsAndNsInAFlankLeaveTheLocusOut) {
  const FlankCase &c = GetParam();
  CatalogRun run = RunCatalogs(c.args, Fixture("flanks.fa"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, c.err);
  EXPECT_EQ(Starts("trgt", run.File("trgt")), c.trgt);
  EXPECT_EQ(Starts("eh", run.File("eh")), c.eh);
  for (const char *f : {"longtr", "hipstr", "gangstr", "straglr"})
    EXPECT_EQ(Starts(f, run.File(f)), c.others) << f;
}

const std::vector<long> kAllFlankLoci(std::begin(kFlankLoci), std::end(kFlankLoci));

const char kGapCounts[] =
    "trgt: 3 loci written, 0 skipped within 250 letters of a sequence end, 2 skipped within "
    "250 letters of a gap\n"
    "eh: 1 locus written, 0 skipped within 1000 letters of a sequence end, 3 skipped within "
    "1000 letters of a gap, 1 skipped with more than 5 N in a flank\n"
    "longtr: 5 loci written\nhipstr: 5 loci written\ngangstr: 5 loci written\n"
    "straglr: 5 loci written\n";

const FlankCase kFlankCases[] = {
    // trgt: the gap lies within 250 letters of 2800 and 3250; eh: within
    // 1000 of 2800, 3250 and 3700, and 4500 has 11 N after it; 5 N are
    // what eh takes.
    {"Gaps", {"-gaps", "100"}, {3700, 4500, 6099}, {6099}, kAllFlankLoci,
     kGapCounts},
    // The same with the windows cut small and searched by two threads.
    {"GapsThreads", {"-gaps", "100", "-win", "700", "-t", "2"}, {3700, 4500, 6099}, {6099},
     kAllFlankLoci,
     kGapCounts},
    // Without -gaps the 100 N are letters: trgt takes them, eh counts them.
    {"NoGaps", {}, kAllFlankLoci, {6099}, kAllFlankLoci,
     "trgt: 5 loci written, 0 skipped within 250 letters of a sequence end\n"
     "eh: 1 locus written, 0 skipped within 1000 letters of a sequence end, 4 skipped with more "
     "than 5 N in a flank\n"
     "longtr: 5 loci written\nhipstr: 5 loci written\ngangstr: 5 loci written\n"
     "straglr: 5 loci written\n"},
    // The gap lies before -from: still in the flank of 3250.
    {"GapBeforeFrom", {"-gaps", "100", "-from", "3201"}, {3700, 4500, 6099}, {6099},
     {3250, 3700, 4500, 6099},
     "trgt: 3 loci written, 0 skipped within 250 letters of a sequence end, 1 skipped within "
     "250 letters of a gap\n"
     "eh: 1 locus written, 0 skipped within 1000 letters of a sequence end, 2 skipped within "
     "1000 letters of a gap, 1 skipped with more than 5 N in a flank\n"
     "longtr: 4 loci written\nhipstr: 4 loci written\ngangstr: 4 loci written\n"
     "straglr: 4 loci written\n"},
};

INSTANTIATE_TEST_SUITE_P(Catalogs, Flanks, ::testing::ValuesIn(kFlankCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Catalogs, FlankEdgesAreExact) {
  std::string letters;
  for (const std::string &line : Lines(Fixture("flanks.fa")))
    if (line[0] != '>') letters += line;
  const struct {
    long nBegin, nEnd;  // more N's, 0-based [nBegin, nEnd)
    std::vector<long> trgt, eh;
  } cases[] = {
      // A gap of 10 ending 250 letters before 4500, then 249.
      {4240, 4250, {3700, 4500, 6099}, {6099}},
      {4241, 4251, {3700, 6099}, {6099}},
      // A sixth N 1000 letters before 6099, then 1001.
      {5099, 5100, {3700, 4500, 6099}, {}},
      {5098, 5099, {3700, 4500, 6099}, {6099}},
  };
  for (const auto &c : cases) {
    std::string changed = letters;
    for (long i = c.nBegin; i < c.nEnd; ++i) changed[static_cast<size_t>(i)] = 'N';
    CatalogRun run = RunCatalogs({"-gaps", "10"}, ">chrF\n" + changed + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Starts("trgt", run.File("trgt")), c.trgt) << c.nBegin;
    EXPECT_EQ(Starts("eh", run.File("eh")), c.eh) << c.nBegin;
  }
}

TEST(Catalogs, HipstrLeavesOutPeriodsAboveNine) {
  // periods.fa: (ACGTTGCAT)3 and A at 0-based 50, (ACCGTTAGCA)3 at 150.
  std::string dir;
  RunResult r = RunQuarnOnFile(
      {"-fasta", "-minperiod", "9", "-o", "hipstr=h", "-o", "gangstr=g", "@"},
      Fixture("periods.fa"), &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/h"), "chrP\t51\t78\t9\t3.11\tchrP_50_78_ACGTTGCAT\tACGTTGCAT\n");
  EXPECT_EQ(ReadFile(dir + "/g"),
            "chrP\t51\t78\t9\tACGTTGCAT\nchrP\t151\t180\t10\tACCGTTAGCA\n");
  EXPECT_EQ(r.err,
            "hipstr: 1 locus written, 1 skipped with a period above 9\ngangstr: 2 loci written\n");
}

TEST(Catalogs, CompoundJoinsBookEndedAndOverlappingLociOfTrgt) {
  // compound.fa: A10 (TA)6 at 0-based 300, the AT run taking the last A;
  // A10 (CT)6 A10 at 700, book-ended.
  const struct {
    std::vector<std::string> args;
    std::string trgt;
  } cases[] = {
      {{},
       "chrC\t300\t310\tID=chrC_300_310_A;MOTIFS=A;STRUC=(A)n\n"
       "chrC\t309\t322\tID=chrC_309_322_AT;MOTIFS=AT;STRUC=(AT)n\n"
       "chrC\t700\t710\tID=chrC_700_710_A;MOTIFS=A;STRUC=(A)n\n"
       "chrC\t710\t722\tID=chrC_710_722_CT;MOTIFS=CT;STRUC=(CT)n\n"
       "chrC\t722\t732\tID=chrC_722_732_A;MOTIFS=A;STRUC=(A)n\n"},
      // Each motif once in MOTIFS, every run in STRUC.
      {{"-compound"},
       "chrC\t300\t322\tID=chrC_300_322_A_AT;MOTIFS=A,AT;STRUC=(A)n(AT)n\n"
       "chrC\t700\t732\tID=chrC_700_732_A_CT_A;MOTIFS=A,CT;STRUC=(A)n(CT)n(A)n\n"},
      // -nooverlap keeps the AT run (13 letters) alone.
      {{"-compound", "-nooverlap"},
       "chrC\t309\t322\tID=chrC_309_322_AT;MOTIFS=AT;STRUC=(AT)n\n"
       "chrC\t700\t732\tID=chrC_700_732_A_CT_A;MOTIFS=A,CT;STRUC=(A)n(CT)n(A)n\n"},
  };
  for (const auto &c : cases) {
    std::string dir;
    std::vector<std::string> args = {"-fasta", "-o", "trgt=t", "-o", "straglr=s"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("@");
    RunResult r = RunQuarnOnFile(args, Fixture("compound.fa"), &dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir + "/t"), c.trgt) << c.args.size();
    // The other catalogs keep their loci apart.
    EXPECT_EQ(Lines(ReadFile(dir + "/s")).size(), c.args.size() == 2 ? 4u : 5u);
  }
  // The flank of a compound locus is that of the whole: the record cut to
  // 571 letters leaves 261 after the A run, 249 after the AT run.
  std::string letters;
  for (const std::string &line : Lines(Fixture("compound.fa")))
    if (line[0] != '>') letters += line;
  for (bool compound : {false, true}) {
    std::string dir;
    std::vector<std::string> args = {"-fasta", "-o", "trgt=t", "@"};
    if (compound) args.insert(args.begin(), "-compound");
    RunResult r = RunQuarnOnFile(args, ">chrC\n" + letters.substr(0, 571) + "\n", &dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir + "/t"),
              compound ? "" : "chrC\t300\t310\tID=chrC_300_310_A;MOTIFS=A;STRUC=(A)n\n");
    EXPECT_EQ(r.err, compound
                         ? "trgt: 0 loci written, 1 skipped within 250 letters of a sequence end\n"
                         : "trgt: 1 locus written, 1 skipped within 250 letters of a sequence end\n");
  }
}

TEST(Catalogs, TrgtIdsEscapeTheSeparatorsOfTheName) {
  // The name's ';', '=', '%', ',' and '&' are percent-encoded in the ID;
  // the chrom column and the other catalogs keep the name as it stands.
  const std::string name = "a;b=c%d,e&f";
  const std::string escaped = "a%3Bb%3Dc%25d%2Ce%26f";
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "trgt=t", "-o", "longtr=l", "@"},
                               ">" + name + "\n" + Fixture("catalogs.fa").substr(6), &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got = Lines(ReadFile(dir + "/t"));
  std::vector<std::string> expected = Lines(Fixture("catalogs.trgt"));
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    std::string line = expected[i];
    line.replace(0, 4, name);
    line.replace(line.find("ID=chrA") + 3, 4, escaped);
    if (line.find("_len90") == std::string::npos) {
      EXPECT_EQ(got[i], line);
      continue;
    }
    // The long ID keeps 100 characters, the escaped name counted.
    std::string id = Words(got[i])[3].substr(3);
    id.erase(id.find(';'));
    EXPECT_EQ(id.size(), 100u) << id;
    EXPECT_EQ(id.rfind(escaped + "_1300_1480_CAGATT", 0), 0u) << id;
    EXPECT_EQ(id.substr(id.size() - 6), "_len90") << id;
  }
  EXPECT_EQ(ReadFile(dir + "/l").rfind(name + "\t", 0), 0u);
  EXPECT_NE(ReadFile(dir + "/l").find("\t" + name + "_100_118_CAG\n"), std::string::npos);
}

}  // namespace
