// -indels end to end: repetitions with inserted and deleted letters worked
// out by hand (score +2 per match, -7 per mismatch and per inserted or
// deleted letter), through the text listing and the XML report, at a gap,
// across window boundaries, under the listing's filters, with several
// threads; and -minscore checked as the other integer options are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

std::string Times(const std::string &unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// One repetition as derived by hand.
struct Listed {
  int from, to, period;
  double copies;
  int score, matches, indels;  // matches and indels: percent of the alignment's columns
  const char *errorRate;       // 1 - matches / columns, as listed
  std::string consensus;
  std::vector<std::string> segments;  // the copies
};

struct Window {
  int a, b;
  std::vector<Listed> reps;
  bool beyond = false;  // the warning of repetitions spanning beyond the window
};

struct Record {
  const char *name;
  std::string letters;
  std::vector<Window> windows;
};

// (CAG)4 CAAG (CAG)5 between flanks: 30 letters matched to CAG, the second
// A of CAAG inserted. 30 * 2 - 7 = 53; the 30 unit letters make 10.0
// copies; 30 of 31 columns match: 97 % matches, 3 % indels, error rate
// 1/31 = 0.032. The flanks end in T and begin with TT, which match neither
// G before the first C nor C after the last G.
const std::string kInserted = Times("CAG", 4) + "CAAG" + Times("CAG", 5);
const std::vector<std::string> kInsertedCopies = {"CAG", "CAG",  "CAG", "CAG", "CAAG",
                                                  "CAG", "CAG",  "CAG", "CAG", "CAG"};
Listed InsertedAt(int from) {
  return {from, from + 30, 3, 10.0, 53, 97, 3, "0.032", "CAG", kInsertedCopies};
}

// Four copies of a 16-letter unit, the third without its sixth letter: 63
// letters, 63 matches and one deleted unit letter, 126 - 7 = 119; 64 unit
// letters, 4.0 copies; 63/64 columns match (98 %), 1/64 is a deletion (2 %),
// error rate 0.016. The flank before ends in C, not the unit's last A.
const std::string kMini = "GACTTAGCCATGGTCA";
const std::string kMiniShort = "GACTTGCCATGGTCA";

// A unit and its double: X X' X X' X, X' being X with its eleventh letter
// changed. Period 40 aligns all 100 letters (200); period 20 with the
// consensus X has two mismatches, 98 * 2 - 2 * 7 = 182, at least 0.9 of 200,
// so period 20 is listed (98 % matches, error rate 0.020). CAGCAT five
// times is listed with period 6: period 3 scores at most 22 there.
const std::string kX = "ACGTTAGCCATGGATCTGAC";
const std::string kX2 = "ACGTTAGCCAAGGATCTGAC";

const Record kFixtures[] = {
    {"micro", "ATTCGGATACTT" + kInserted + "TTACGGTAATCG", {{1, 55, {InsertedAt(13)}}}},
    {"mini",
     "TCAGGTTC" + kMini + kMini + kMiniShort + kMini + "CTTGAACG",
     {{1, 79, {{9, 71, 16, 4.0, 119, 98, 2, "0.016", kMini, {kMini, kMini, kMiniShort, kMini}}}}}},
    {"double-small",
     "GTCAAGTT" + kX + kX2 + kX + kX2 + kX + "CAATGTTC",
     {{1, 116, {{9, 108, 20, 5.0, 182, 98, 0, "0.020", kX, {kX, kX2, kX, kX2, kX}}}}}},
    {"double-large",
     "TTGACCTA" + Times("CAGCAT", 5) + "TGTACGAT",
     {{1, 46, {{9, 38, 6, 5.0, 60, 100, 0, "0.000", "CAGCAT", std::vector<std::string>(5, "CAGCAT")}}}}},
    // -gaps 10: (CAG)10 ends the first stretch, the repetition with the
    // inserted letter starts the second at its first letter; neither
    // reaches across the gap 43-52.
    {"gap",
     "GTACCTTGAGTC" + Times("CAG", 10) + std::string(10, 'N') + kInserted + "TTACGGTAATCG",
     {{1, 42, {{13, 42, 3, 10.0, 60, 100, 0, "0.000", "CAG", std::vector<std::string>(10, "CAG")}}},
      {53, 95, {InsertedAt(53)}}}},
};

// -win 50 over 150 letters: windows [1 : 100] and [51 : 150].
const std::string kV = "GATCAGTTCAAG", kVInserted = "GATCAGCTTCAAG";
const std::string kW = "TTGACCGTAC", kWShort = "TTGACGTAC";
const std::string kY = "ACCTGATTGCA", kYInserted = "ACCTGGATTGCA";
const Record kWindowFixtures[] = {
    // A, letters 21-81: V V V V+C V, 60 matches, one C inserted: 113, 5.0
    // copies, 60/61 = 98 %, 2 %, 0.016. It starts within the first step,
    // so the first window lists it; the second window holds its letters
    // 51-81, which alone would score 53 (seeded past the inserted C) but
    // start at that window's first letter: the first window's. B, letters
    // 86-124: W W W-without-its-C W, 39 matches and one deletion: 71, 4.0
    // copies, 39/40 = 97.5 % and 2.5 % rounded up to 98 and 3, 0.025. It
    // reaches the end of the first window but starts past its first step:
    // the second window lists it, and no warning.
    {"win",
     "TTTCCTCATGCAATTCAAAA" + Times(kV, 3) + kVInserted + kV + "CCAT" + kW + kW + kWShort + kW +
         "GTCCGTAATGTAGGCGAAATAGTAAA",
     {{1, 100, {{21, 81, 12, 5.0, 113, 98, 2, "0.016", kV, {kV, kV, kV, kVInserted, kV}}}},
      {51, 150, {{86, 124, 10, 4.0, 71, 98, 3, "0.025", kW, {kW, kW, kWShort, kW}}}}}},
    // C, letters 41-107 (Y Y Y+G Y Y Y): the first window holds it up to its
    // last letter, so it may go on (the warning); the second holds it from
    // its first letter. Neither lists it.
    {"warn",
     "CCATTTTACGGAGGATACCAAATTCCTCCTTATTCAGGAC" + Times(kY, 2) + kYInserted + Times(kY, 3) +
         "CTAACCTGAGGTAAACCAGGTCTCTCCGCCCCCTTATAAAAGC",
     {{1, 100, {}, true}, {51, 150, {}}}},
};

std::string Fasta(const std::vector<Record> &records) {
  std::string fasta;
  for (const Record &r : records) fasta += std::string(">") + r.name + "\n" + r.letters + "\n";
  return fasta;
}

const char kRule[] =
    " ---------------------------------------------------------------------------------------------\n";

std::string Copies(double copies, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, copies);
  return text;
}

std::string TextLine(const Listed &l, bool noprint) {
  char head[160];
  std::snprintf(head, sizeof head, "%8d  ->  %8d :   \t %d \t <%d> \t [%s] \t %d \t %d \t %d \t ",
                l.from, l.to, l.to - l.from + 1, l.period, Copies(l.copies, 1).c_str(), l.score,
                l.matches, l.indels);
  std::string line = head + l.consensus + " \t\t";
  if (!noprint)
    for (const std::string &s : l.segments) line += s + " ";
  return line + "\n";
}

// The text listing of `records` (after the banner), each window's
// repetitions kept when `keep` says so.
template <class Keep>
std::string Listing(const std::vector<Record> &records, Keep keep, bool noprint = false) {
  std::string out;
  for (const Record &r : records) {
    out += std::string("Processing sequence '") + r.name + "'\n";
    for (const Window &w : r.windows) {
      out += "\n* Processing window [" + std::to_string(w.a) + " : " + std::to_string(w.b) + "] *\n\n";
      std::string lines;
      int n = 0;
      for (const Listed &l : w.reps)
        if (keep(l)) lines += TextLine(l, noprint), n += 1;
      if (n == 0) {
        out += "RESULTS: There are no repeats in the processed sequence\n\n";
      } else {
        out += "   from   ->       to  : \t size\t <per.>\t [copies]\t score\t %match\t %indel\t "
               "consensus\tsequence\n";
        out += kRule + lines + kRule;
        out += n == 1 ? std::string("RESULTS: There is 1 repeat in the processed sequence\n\n")
                      : "RESULTS: There are " + std::to_string(n) + " repeats in the processed sequence\n\n";
      }
      if (w.beyond) out += "Warning: repeats spanning beyond the window have been detected\n\n";
    }
  }
  return out;
}

std::string Listing(const std::vector<Record> &records) {
  return Listing(records, [](const Listed &) { return true; });
}

std::string XmlRepeat(const Listed &l, bool noprint) {
  std::string x = "\t<repeat>\n\t\t<start>" + std::to_string(l.from) + "</start>\n\t\t<end>" +
                  std::to_string(l.to) + "</end>\n\t\t<length>" + std::to_string(l.to - l.from + 1) +
                  "</length>\n\t\t<period>" + std::to_string(l.period) + "</period>\n\t\t<exponent>" +
                  Copies(l.copies, 2) + "</exponent>\n\t\t<score>" + l.errorRate +
                  "</score>\n\t\t<alignment-score>" + std::to_string(l.score) +
                  "</alignment-score>\n\t\t<percent-matches>" + std::to_string(l.matches) +
                  "</percent-matches>\n\t\t<percent-indels>" + std::to_string(l.indels) +
                  "</percent-indels>\n\t\t<consensus>" + l.consensus + "</consensus>\n";
  if (!noprint) {
    x += "\t\t<sequence>\n";
    for (const std::string &s : l.segments) x += "\t\t\t<unit>" + s + "</unit>\n";
    x += "\t\t</sequence>\n";
  }
  return x + "\t</repeat>\n";
}

// The <results> of the XML report of `records`.
std::string XmlResults(const std::vector<Record> &records, bool noprint) {
  std::string x = "<results>\n";
  for (const Record &r : records) {
    x += std::string("<sequence-name>") + r.name + "</sequence-name>\n<repetitions>\n";
    for (const Window &w : r.windows) {
      x += "<window>\n<windowstart>" + std::to_string(w.a) + "</windowstart>\n<windowend>" +
           std::to_string(w.b) + "</windowend>\n";
      for (const Listed &l : w.reps) x += XmlRepeat(l, noprint);
      x += "<nbofreps>" + std::to_string(w.reps.size()) + "</nbofreps>\n";
      if (w.beyond) x += "<warning-big-reps-detected></warning-big-reps-detected>\n";
      x += "</window>\n";
    }
    x += "</repetitions>\n";
  }
  return x + "</results>\n<errorcode>0</errorcode>\n</quarn>\n";
}

const std::vector<Record> kFixtureList(std::begin(kFixtures), std::end(kFixtures));
const std::vector<Record> kWindowList(std::begin(kWindowFixtures), std::end(kWindowFixtures));

struct FixtureRun {
  const char *name;
  const std::vector<Record> *records;
  std::vector<std::string> args;
};

void PrintTo(const FixtureRun &c, std::ostream *os) { *os << c.name; }

// Exact runs seed the stage at resolution 0; at 1 and 2 the approximate
// repetitions seed it too, and the same repetitions come out.
const FixtureRun kRuns[] = {
    {"Fixtures", &kFixtureList, {"-gaps", "10"}},
    {"FixturesResolution1", &kFixtureList, {"-gaps", "10", "-res", "1"}},
    {"Windows", &kWindowList, {"-win", "50"}},
    {"WindowsResolution2", &kWindowList, {"-win", "50", "-res", "2"}},
};

class IndelFixtures : public ::testing::TestWithParam<FixtureRun> {};

std::vector<std::string> Args(const FixtureRun &c, std::vector<std::string> more) {
  std::vector<std::string> args = {"-fasta", "-indels"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), more.begin(), more.end());
  args.push_back("@");
  return args;
}

TEST_P(IndelFixtures, TextListing) {
  const FixtureRun &c = GetParam();
  for (bool noprint : {false, true}) {
    RunResult r = RunQuarnOnFile(Args(c, noprint ? std::vector<std::string>{"-noprint"}
                                                 : std::vector<std::string>{}),
                                 Fasta(*c.records));
    EXPECT_EQ(r.out, Banner() + Listing(*c.records, [](const Listed &) { return true; }, noprint))
        << noprint;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST_P(IndelFixtures, XmlReport) {
  const FixtureRun &c = GetParam();
  for (bool noprint : {false, true}) {
    std::string dir;
    std::vector<std::string> more = {"-xmloutput", "o.xml"};
    if (noprint) more.push_back("-noprint");
    RunResult r = RunQuarnOnFile(Args(c, more), Fasta(*c.records), &dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string xml = MaskXmlTime(ReadFile(dir + "/o.xml"));
    // The run's parameters record -indels and the score bound.
    EXPECT_NE(xml.find("\t<minexponent>1.00</minexponent>\n\t<indels/>\n\t<minscore>50</minscore>\n"
                       "</parameters>\n"),
              std::string::npos);
    size_t results = xml.find("<results>\n");
    ASSERT_NE(results, std::string::npos);
    EXPECT_EQ(xml.substr(results), XmlResults(*c.records, noprint)) << noprint;
    int status = 0;
    RunShell("xmllint --noout " + dir + "/o.xml 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, IndelFixtures, ::testing::ValuesIn(kRuns),
                         [](const auto &info) { return std::string(info.param.name); });

// The listing's filters apply to the repetitions with indels: -minsize and
// -maxsize to their letters, -exp to their copies, -maxerr to the error
// rate as listed (mini's 0.015625 is listed 0.016 and passes 0.016), and
// -minscore to the alignment's score.
struct FilterCase {
  const char *name;
  std::vector<std::string> args;
  bool (*keep)(const Listed &);
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

const FilterCase kFilters[] = {
    {"MinSize", {"-minsize", "40"}, [](const Listed &l) { return l.to - l.from + 1 >= 40; }},
    {"MaxSize", {"-maxsize", "30"}, [](const Listed &l) { return l.to - l.from + 1 <= 30; }},
    {"Exponent", {"-exp", "5.5"}, [](const Listed &l) { return l.copies >= 5.5; }},
    {"MaxError", {"-maxerr", "0.016"}, [](const Listed &l) { return std::string(l.errorRate) <= "0.016"; }},
    {"MinScore", {"-minscore", "54"}, [](const Listed &l) { return l.score >= 54; }},
    {"MinScoreAboveEveryMicrosatellite", {"-minscore", "61"}, [](const Listed &l) { return l.score >= 61; }},
};

class IndelFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(IndelFilters, LeaveOutWhatTheyBound) {
  const FilterCase &c = GetParam();
  std::vector<std::string> args = {"-fasta", "-indels", "-gaps", "10"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("@");
  RunResult r = RunQuarnOnFile(args, Fasta(kFixtureList));
  EXPECT_EQ(r.out, Banner() + Listing(kFixtureList, c.keep));
  EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, IndelFilters, ::testing::ValuesIn(kFilters),
                         [](const auto &info) { return std::string(info.param.name); });

// The -o outputs receive the repetitions listed, with their positions.
TEST(Indels, RecordsReachTheOutputs) {
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-indels", "-gaps", "10", "-o", "bed=o.bed", "@"},
                               Fasta(kFixtureList), &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected;
  for (const Record &rec : kFixtureList)
    for (const Window &w : rec.windows)
      for (const Listed &l : w.reps)
        expected += std::string(rec.name) + "\t" + std::to_string(l.from - 1) + "\t" + std::to_string(l.to) + "\n";
  // Each line's first three fields: the name, the start (0-based) and the end.
  std::string starts;
  std::istringstream bed(ReadFile(dir + "/o.bed"));
  for (std::string line; std::getline(bed, line);) {
    size_t second = line.find('\t', line.find('\t') + 1);
    starts += line.substr(0, line.find('\t', second + 1)) + "\n";
  }
  EXPECT_EQ(starts, expected);
}

// (CAG)11 CAAG (CAG)8: one repetition of period 3, 61 letters, 60 matches
// and an insertion: 113, 20.0 copies, 98 %, 2 %, 0.016. The exact runs
// around the inserted A have period 10 (3 * 3 + 1); a unit of 10 letters
// aligned to the array scores 11 per copy, but period 3 covers the same
// letters and scores more, so period 10 is not listed.
TEST(Indels, MicrosatelliteWithInsertionOnlyAtItsPeriod) {
  std::vector<std::string> copies(11, "CAG");
  copies.push_back("CAAG");
  copies.insert(copies.end(), 8, "CAG");
  const Record record = {"r", "TTTCCTCATGCAATTCAAAA" + Times("CAG", 11) + "CAAG" + Times("CAG", 8) +
                                  "TTACGGTAATCG",
                         {{1, 93, {{21, 81, 3, 20.0, 113, 98, 2, "0.016", "CAG", copies}}}}};
  RunResult r = RunQuarnOnFile({"-fasta", "-indels", "@"}, Fasta({record}));
  EXPECT_EQ(r.out, Banner() + Listing({record}));
}

// -win 50: Z T G+inserted Z[1..] Z Z over letters 45-93, Z = TGCATCGGATAC:
// 48 matches and the inserted G, 89, 4.0 copies, 48/49 = 98 %, 2 %, 0.020,
// listed by the first window (it starts within its first step); the second
// window holds it from its first letter. Letters 46-70 also have period 13
// (the run across the inserted G), which scores 82 there: period 12 is
// listed, although in the first window the run of period 12 after the
// inserted letter (58-93) starts past the step, where the exact search of a
// window that is not the last leaves such runs out: the period-13 run is
// the first window's only seed.
TEST(Indels, InsertionNearTheStepKeepsItsPeriod) {
  const std::string z = "TGCATCGGATAC", inserted = "TGGCATCGGATAC";
  const Record record = {
      "late",
      "CACAGCTCATTGTACCGAGTGTAGAGAGGGGCTTGTCCTTCCAG" + z + inserted + z + z +
          "ATAGCGTTTCTGTTTCGGTGTAGGTGCTAATCGACTATGCTACTGCGGTTAACGGGG",
      {{1, 100, {{45, 93, 12, 4.0, 89, 98, 2, "0.020", z, {z, inserted, z, z}}}}, {51, 150, {}}}};
  RunResult r = RunQuarnOnFile({"-fasta", "-indels", "-win", "50", "@"}, Fasta({record}));
  EXPECT_EQ(r.out, Banner() + Listing({record}));
}

// Letters from a fixed linear congruential series.
class Draws {
 public:
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 16;
  }
  char Letter() { return "ACGT"[Next() % 4]; }

 private:
  std::uint32_t state_ = 2024;
};

// Records of random letters with repetitions planted every 250 letters
// (periods 2 to 60, 4 to 12 copies, about one substitution and one
// inserted or deleted letter in 60 letters), runs of N's in some.
std::string PlantedGenome() {
  Draws g;
  std::string fasta;
  for (int record = 1; record <= 4; ++record) {
    std::string s;
    while (s.size() < 1500u + 600u * record) {
      for (int i = 0; i < 60; ++i) s += g.Letter();
      if (record % 2 == 0 && g.Next() % 3 == 0) s += std::string(20, 'N');
      std::string unit;
      for (int i = 2 + static_cast<int>(g.Next() % 59); i > 0; --i) unit += g.Letter();
      const int letters = static_cast<int>(unit.size()) * (4 + static_cast<int>(g.Next() % 9));
      for (int i = 0; i < letters; ++i) {
        const std::uint32_t d = g.Next() % 60;
        if (d == 0) s += g.Letter();                 // a substitution
        else if (d == 1) s += g.Letter(), --i;       // an inserted letter
        else if (d != 2) s += unit[i % unit.size()]; // d == 2: a deleted letter
      }
    }
    fasta += ">planted" + std::to_string(record) + "\n" + s + "\n";
  }
  return fasta;
}

struct ThreadRun {
  RunResult result;
  std::string xml;
};

ThreadRun RunThreads(std::vector<std::string> args, const std::string &input, int threads) {
  std::string dir;
  args.insert(args.begin(), {"-t", std::to_string(threads)});
  ThreadRun run{RunQuarnOnFile(args, input, &dir), ""};
  run.xml = MaskXmlTime(ReadFile(dir + "/o.xml"));
  for (std::string *text : {&run.result.out, &run.result.err})
    for (size_t at; (at = text->find(dir)) != std::string::npos;) text->replace(at, dir.size(), "DIR");
  return run;
}

// The stage runs in each window's job: three threads write what one writes.
TEST(Indels, ThreeThreadsWriteWhatOneWrites) {
  const std::string genome = PlantedGenome();
  const std::vector<std::vector<std::string>> runs = {
      {"-fasta", "-indels", "-gaps", "15", "-win", "300", "@"},
      {"-fasta", "-indels", "-res", "2", "-win", "400", "-xmloutput", "o.xml", "@"},
      {"-fasta", "-indels", "-res", "1", "-gaps", "15", "-minscore", "30", "-xmloutput", "o.xml", "@"},
  };
  for (const std::vector<std::string> &args : runs) {
    ThreadRun one = RunThreads(args, genome, 1);
    ThreadRun three = RunThreads(args, genome, 3);
    EXPECT_EQ(one.result.status, 0) << one.result.err;
    EXPECT_EQ(three.result.status, one.result.status);
    EXPECT_EQ(three.result.out, one.result.out);
    EXPECT_EQ(three.result.err, one.result.err);
    EXPECT_EQ(three.xml, one.xml);
    // Not a comparison of empty listings: the planted repetitions are there.
    const std::string &listed = one.xml.empty() ? one.result.out : one.xml;
    const std::string mark = one.xml.empty() ? " \t <" : "<alignment-score>";
    int found = 0;
    for (size_t at = 0; (at = listed.find(mark, at)) != std::string::npos; at += mark.size()) ++found;
    EXPECT_GT(found, 5);
  }
}

// -minscore refuses what -minsize refuses, with the same message and status.
TEST(Indels, MinScoreIsCheckedAsTheOtherIntegerOptions) {
  for (const char *value : {"0", "-5", "x", "", "-99999999999"}) {
    RunResult score = RunQuarn({"-indels", "-minscore", value, "-s", "ACGTACGT"});
    RunResult size = RunQuarn({"-indels", "-minsize", value, "-s", "ACGTACGT"});
    std::string expected = std::regex_replace(size.err, std::regex("-minsize"), "-minscore");
    EXPECT_EQ(score.err, expected) << value;
    EXPECT_EQ(score.status, size.status) << value;
    EXPECT_EQ(score.status, 8) << value;
    EXPECT_EQ(score.out, size.out) << value;
  }
  EXPECT_EQ(RunQuarn({"-minscore", "0", "-s", "ACGT"}).err,
            "Error: Argument -minscore (=0) must be greater or equal to 1!\n");
}

}  // namespace
