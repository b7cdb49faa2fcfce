// -region end to end: a run over the named records and ranges gives, for
// each of them, the lines that a run over the whole file with -from/-to
// gives for that record (listing, XML report, -o files), whether the file is
// plain, gzip or bgzip data and whether an index lies beside it; names and
// ranges that do not fit the file end the run before anything is kept.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/letters_with_ns.h"
#include "support/run_quarn.h"

namespace {

// Records without single N's, so that no draw for an N differs between a
// run over the whole file and one over some records: recB holds a run of
// 20 N's, a gap under -gaps 10.
std::string Genome() {
  std::mt19937 random(26);
  auto letters = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[random() % 4];
    return s;
  };
  auto repeat = [](const std::string &unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
  };
  const std::vector<std::pair<std::string, std::string>> records = {
      {"recA first record", letters(700) + repeat("CAG", 12) + letters(500) + repeat("GT", 15) +
                                letters(300)},
      {"recB", letters(300) + repeat("ATTA", 6) + letters(200) + std::string(20, 'N') +
                   letters(150) + repeat("AC", 14) + letters(200)},
      {"recC  with blanks", letters(250) + repeat("TTAGGG", 8) + letters(400) +
                                repeat("GA", 13) + letters(350)},
  };
  std::string text;
  for (const auto &[name, seq] : records) {
    text += ">" + name + "\n";
    for (size_t i = 0; i < seq.size(); i += 60) text += seq.substr(i, 60) + "\n";
  }
  return text;
}

enum class Layout { Plain, PlainIndexed, Gzip, GzipWithFai, Bgzip, BgzipIndexed };
const char *const kLayoutNames[] = {"plain",      "plain with .fai",  "gzip",
                                    "gzip with .fai (no .gzi)", "bgzip", "bgzip with .fai and .gzi"};

// Writes the genome (`text`, or Genome()) in `layout` into a fresh
// directory; returns its path.
std::string WriteGenome(Layout layout, const std::string &dir, const std::string &text = "") {
  const std::string plain = dir + "/plain.fa";
  WriteFile(plain, text.empty() ? Genome() : text);
  std::string path = plain, command;
  switch (layout) {
    case Layout::Plain: break;
    case Layout::PlainIndexed: command = "samtools faidx " + plain; break;
    case Layout::Gzip: path = dir + "/g.fa.gz"; command = "gzip -c " + plain + " > " + path; break;
    case Layout::GzipWithFai:
      path = dir + "/g.fa.gz";
      command = "gzip -c " + plain + " > " + path + " && samtools faidx " + plain + " && cp " +
                plain + ".fai " + path + ".fai";
      break;
    case Layout::Bgzip: path = dir + "/b.fa.gz"; command = "bgzip -c " + plain + " > " + path; break;
    case Layout::BgzipIndexed:
      path = dir + "/b.fa.gz";
      command = "bgzip -c " + plain + " > " + path + " && samtools faidx " + path;
      break;
  }
  int status = 0;
  if (!command.empty()) RunShell(command, &status);
  EXPECT_EQ(status, 0) << command;
  return path;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The listing's lines of the record whose name starts with `name`: from its
// "Processing sequence" line up to the next one.
std::string ListingOf(const std::string &out, const std::string &name) {
  std::string block;
  bool in = false;
  for (const std::string &line : Lines(out)) {
    if (line.rfind("Processing sequence '", 0) == 0) in = line.rfind("Processing sequence '" + name, 0) == 0;
    if (in) block += line + "\n";
  }
  return block;
}

// The XML report's part for the record: its name element up to its
// repetitions' end.
std::string ReportOf(const std::string &xml, const std::string &name) {
  size_t begin = xml.find("<sequence-name>" + name);
  size_t end = xml.find("</repetitions>", begin);
  return begin == std::string::npos ? "" : xml.substr(begin, end - begin);
}

// The lines of `text` that name none of the records other than those in
// `kept` (the record names are tokens found nowhere else).
std::string LinesOf(const std::string &text, const std::set<std::string> &kept) {
  std::string result;
  for (const std::string &line : Lines(text)) {
    bool other = false;
    for (const char *name : {"recA", "recB", "recC"})
      if (!kept.count(name) && line.find(name) != std::string::npos) other = true;
    if (!other) result += line + "\n";
  }
  return result;
}

const std::vector<std::string> kFormats = {"bed",    "gff3",   "simplerepeat", "trgt",
                                           "longtr", "hipstr", "gangstr",      "straglr"};

struct Outputs {
  RunResult result;
  std::string xml;
  std::vector<std::string> files;  // one per format of kFormats
};

// Runs quarn with `args` on `input`, with the XML report, -maxperiod above
// the input's size (so that the report shows half the size of the text, to
// which it is lowered) and every -o format of kFormats.
Outputs RunWith(std::vector<std::string> args, const std::string &input) {
  const std::string dir = MakeTempDir();
  args.insert(args.begin(), {"-fasta", "-maxperiod", "100000", "-xmloutput", dir + "/r.xml"});
  for (const std::string &f : kFormats) args.insert(args.end(), {"-o", f + "=" + dir + "/" + f});
  args.push_back(input);
  Outputs run{RunQuarn(args), "", {}};
  run.xml = MaskXmlTime(ReadFile(dir + "/r.xml"));
  for (const std::string &f : kFormats) run.files.push_back(ReadFile(dir + "/" + f));
  return run;
}

struct RegionCase {
  const char *name;
  std::vector<std::string> regions;            // the -region values
  std::vector<std::vector<std::string>> whole; // per region: the -from/-to of the whole-file run
  std::vector<std::string> records;            // per region: its record, in the file's order
  std::vector<std::string> extra;              // further options of both runs
};

void PrintTo(const RegionCase &c, std::ostream *os) { *os << c.name; }

class Regions : public ::testing::TestWithParam<std::tuple<RegionCase, Layout>> {};

TEST_P(Regions, GiveTheWholeFileRunsLinesOfEachRecord) {
  const auto &[c, layout] = GetParam();
  SCOPED_TRACE(kLayoutNames[static_cast<int>(layout)]);
  const std::string input = WriteGenome(layout, MakeTempDir());
  std::vector<std::string> args = c.extra;
  for (const std::string &r : c.regions) args.insert(args.end(), {"-region", r});
  Outputs region = RunWith(args, input);
  ASSERT_EQ(region.result.status, 0) << region.result.err;

  const std::string plain = WriteGenome(Layout::Plain, MakeTempDir());
  std::string listing, report, whole_xml;
  std::vector<std::string> files(kFormats.size());
  for (size_t k = 0; k < c.records.size(); ++k) {
    std::vector<std::string> wholeArgs = c.extra;
    wholeArgs.insert(wholeArgs.end(), c.whole[k].begin(), c.whole[k].end());
    Outputs whole = RunWith(wholeArgs, plain);
    ASSERT_EQ(whole.result.status, 0) << whole.result.err;
    listing += ListingOf(whole.result.out, c.records[k]);
    report += ReportOf(whole.xml, c.records[k]);
    for (size_t f = 0; f < kFormats.size(); ++f) {
      std::string lines = LinesOf(whole.files[f], {c.records[k]});
      // A head (the gff3 version line) is written once.
      if (k > 0) lines = lines.substr(LinesOf(whole.files[f], {}).size());
      files[f] += lines;
    }
    whole_xml = whole.xml;
  }
  std::string regionListing;
  for (const std::string &r : c.records) regionListing += ListingOf(region.result.out, r);
  EXPECT_EQ(regionListing, listing);
  std::string regionReport;
  for (const std::string &r : c.records) regionReport += ReportOf(region.xml, r);
  EXPECT_EQ(regionReport, report);
  // The defaults derived from the size: that of the whole file's text.
  auto maxperiod = [](const std::string &xml) {
    size_t at = xml.find("<maxperiod>");
    return xml.substr(at, xml.find('\n', at) - at);
  };
  EXPECT_EQ(maxperiod(region.xml), maxperiod(whole_xml));
  for (size_t f = 0; f < kFormats.size(); ++f)
    EXPECT_EQ(region.files[f], files[f]) << kFormats[f];
}

const RegionCase kRegionCases[] = {
    {"range with a gap", {"recB:250-900"}, {{"-from", "250", "-to", "900"}}, {"recB"},
     {"-gaps", "10"}},
    {"whole record", {"recC"}, {{}}, {"recC"}, {}},
    {"to the end, with commas, errors and windows", {"recA:1,000-"}, {{"-from", "1000"}},
     {"recA"}, {"-res", "1", "-win", "300"}},
    {"to beyond the record", {"recB:400-5000"}, {{"-from", "400", "-to", "5000"}}, {"recB"}, {}},
    {"two records out of the file's order", {"recC:100-700", "recA:700-"},
     {{"-from", "700"}, {"-from", "100", "-to", "700"}}, {"recA", "recC"}, {}},
};

INSTANTIATE_TEST_SUITE_P(
    E2E, Regions,
    ::testing::Combine(::testing::ValuesIn(kRegionCases),
                       ::testing::Values(Layout::Plain, Layout::PlainIndexed, Layout::Gzip,
                                         Layout::GzipWithFai, Layout::Bgzip, Layout::BgzipIndexed)));

// A masked output holds the whole record of a region, masked where its
// range lists repetitions, with an index or without one.
class RegionMasks : public ::testing::TestWithParam<Layout> {};

TEST_P(RegionMasks, HoldTheWholeRecord) {
  const std::string dir = MakeTempDir();
  const std::string input = WriteGenome(GetParam(), dir);
  const std::string plain = WriteGenome(Layout::Plain, MakeTempDir());
  auto masked = [&](const std::string &in, const std::string &out) {
    RunResult r = RunQuarn({"-fasta", "-region", "recA:1230-1400", "-o", "softmask=" + out, in});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(out);
  };
  const std::string region = masked(input, dir + "/m.fa");
  EXPECT_EQ(region, masked(plain, dir + "/reference.fa"));
  // Every letter of recA (more than the range and the margin an index
  // fetch takes), in upper or lower case, and some masked.
  std::string letters, record;
  bool in = false;
  std::istringstream lines(ReadFile(plain));
  for (std::string line; std::getline(lines, line);) {
    if (line[0] == '>') in = line.substr(1, 4) == "recA";
    else if (in) record += line;
  }
  std::istringstream got(region);
  for (std::string line; std::getline(got, line);)
    if (line[0] != '>') letters += line;
  ASSERT_EQ(letters.size(), record.size());
  for (size_t i = 0; i < letters.size(); ++i)
    ASSERT_EQ(std::toupper(letters[i]), std::toupper(record[i])) << i;
  EXPECT_NE(letters.find_first_of("acgt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(E2E, RegionMasks,
                         ::testing::Values(Layout::Plain, Layout::PlainIndexed, Layout::BgzipIndexed));

// Records with N's outside gaps (and runs of up to 20).
std::string GenomeWithNs() {
  std::mt19937 random(28);
  std::string text;
  for (int k = 1; k <= 4; ++k) {
    const std::string s = LettersWithNs(random, 3000, 20);
    text += ">q" + std::to_string(k) + " with N's\n";
    for (size_t i = 0; i < s.size(); i += 60) text += s.substr(i, 60) + "\n";
  }
  return text;
}

// The listing's lines of the record `name` for the repetitions within
// [first, last].
std::vector<std::string> RowsWithin(const std::string &out, const std::string &name, long first,
                                    long last) {
  std::vector<std::string> rows;
  std::istringstream listing(ListingOf(out, name));
  for (std::string line; std::getline(listing, line);) {
    long from = 0, to = 0;
    if (std::sscanf(line.c_str(), " %ld -> %ld :", &from, &to) == 2 && from >= first && to <= last)
      rows.push_back(line);
  }
  return rows;
}

// With single N's, a region draws for them as the run over the whole file
// (without -from/-to) does at its letters: the repetitions away from the
// range's ends are that run's, letter for letter.
class RegionDraws
    : public ::testing::TestWithParam<std::tuple<std::vector<std::string>, Layout>> {};

TEST_P(RegionDraws, AreThoseOfTheWholeFileRun) {
  // Not a structured binding: the lambda below captures the options.
  const std::vector<std::string> &options = std::get<0>(GetParam());
  const Layout layout = std::get<1>(GetParam());
  SCOPED_TRACE(kLayoutNames[static_cast<int>(layout)]);
  const std::string genome = GenomeWithNs();
  const std::string input = WriteGenome(layout, MakeTempDir(), genome);
  const std::string plain = WriteGenome(Layout::Plain, MakeTempDir(), genome);
  auto run = [&](std::vector<std::string> extra, const std::string &path) {
    std::vector<std::string> args = {"-fasta"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    return RunQuarn(args);
  };
  RunResult whole = run({}, plain);
  ASSERT_EQ(whole.status, 0) << whole.err;
  RunResult region = run({"-region", "q2:1101-2400", "-region", "q4:1001-"}, input);
  ASSERT_EQ(region.status, 0) << region.err;
  const auto q2 = RowsWithin(whole.out, "q2", 1250, 2250);
  const auto q4 = RowsWithin(whole.out, "q4", 1150, 3000);
  EXPECT_GT(q2.size() + q4.size(), 10u);
  EXPECT_EQ(RowsWithin(region.out, "q2", 1250, 2250), q2);
  EXPECT_EQ(RowsWithin(region.out, "q4", 1150, 3000), q4);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, RegionDraws,
    ::testing::Combine(::testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"-gaps", "10", "-t", "3"},
                                         std::vector<std::string>{"-win", "400", "-draws", "5"}),
                       ::testing::Values(Layout::Plain, Layout::PlainIndexed, Layout::Gzip,
                                         Layout::BgzipIndexed)));

// Names and ranges that do not fit: the message, the status, and no output
// kept; the XML report carries the status.
struct RegionError {
  const char *name;
  std::vector<std::string> args;
  int status;
  const char *message;
};

void PrintTo(const RegionError &e, std::ostream *os) { *os << e.name; }

class RegionErrors : public ::testing::TestWithParam<std::tuple<RegionError, Layout>> {};

TEST_P(RegionErrors, EndTheRunWithNothingKept) {
  const auto &[e, layout] = GetParam();
  SCOPED_TRACE(kLayoutNames[static_cast<int>(layout)]);
  const std::string dir = MakeTempDir();
  const std::string input = WriteGenome(layout, dir);
  std::vector<std::string> args = {"-xmloutput", dir + "/r.xml", "-o", "bed=" + dir + "/out.bed"};
  args.insert(args.end(), e.args.begin(), e.args.end());
  args.push_back(input);
  RunResult r = RunQuarn(args);
  EXPECT_EQ(r.status, e.status);
  EXPECT_NE(r.err.find(e.message), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(dir + "/out.bed").good());
  // A malformed value ends the run in the walk over the options, as other
  // option values do, before the report is begun.
  if (e.status != 40) {
    EXPECT_NE(ReadFile(dir + "/r.xml").find("<errorcode>" + std::to_string(e.status) + "</errorcode>"),
              std::string::npos);
  }
}

const RegionError kRegionErrors[] = {
    {"unknown name", {"-fasta", "-region", "recA", "-region", "recZ:1-9"}, 41,
     "Error: -region 'recZ:1-9': the input '"},
    {"from beyond the record", {"-fasta", "-region", "recB:923-"}, 42,
     "Error: -region 'recB:923-': record 'recB' has 922 letters, fewer than FROM (923)\n"},
    {"zero", {"-fasta", "-region", "recA:0-5"}, 40,
     "Error: -region 'recA:0-5' is none of NAME, NAME:FROM-, NAME:FROM-TO (1 <= FROM <= TO)\n"},
    {"to below from", {"-fasta", "-region", "recA:10-5"}, 40, "-region 'recA:10-5' is none of"},
    {"no number", {"-fasta", "-region", "recA:x-5"}, 40, "-region 'recA:x-5' is none of"},
    {"a record twice", {"-fasta", "-region", "recA:1-5", "-region", "recA:9-20"}, 40,
     "Error: -region 'recA:9-20': record 'recA' is already named by -region 'recA:1-5' (one "
     "region per record)\n"},
    {"without -fasta", {"-region", "recA"}, 43,
     "Error: -region names records of a FASTA file: give -fasta\n"},
    {"with -from", {"-fasta", "-from", "5", "-region", "recA"}, 43,
     "it cannot be combined with -from or -to"},
};

INSTANTIATE_TEST_SUITE_P(
    E2E, RegionErrors,
    ::testing::Combine(::testing::ValuesIn(kRegionErrors),
                       ::testing::Values(Layout::Plain, Layout::PlainIndexed, Layout::Gzip,
                                         Layout::BgzipIndexed)));

TEST(RegionErrors, WithASequenceOnTheCommandLine) {
  RunResult r = RunQuarn({"-fasta", "-region", "recA", "-s", "ACGTACGTACGT"});
  EXPECT_EQ(r.status, 43);
  EXPECT_NE(r.err.find("Error: -region names records of a FASTA file (-fasta), not a -s sequence\n"),
            std::string::npos);
}

}  // namespace
