// -maxerr end to end: the same repetitions leave the program through every
// output (the listing and its counts, the XML report, each -o format, the
// html page), compared as listed with three decimals, at one thread and
// at two; the filter file, which holds what the search itself rejects,
// stays as it is.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

// Three records, each with the one repetition worked out by hand in
// approx_fixtures_test.cpp (-res 1 -minperiod 3): an exact CAG array listed
// with 0.000, an exact run stretched by one mismatch to 0.059, and a
// period-5 array with one substitution, 1/15 listed as 0.067.
struct Record {
  const char *name;
  const char *letters;
  const char *line;  // its listing line
};
const Record kRecords[] = {
    {"pure", "TACCATATCCAGCAGCAGCAGAATGCAAATTC",
     "      10  ->        21 :   \t 12 \t <3> \t [4.00] \t 0.000 \t\tCAG CAG CAG CAG \n"},
    {"stretched", "CTTGCAATCCGTGACTGACTGACTGACTCACTTTAGCGATGCCA",
     "      12  ->        32 :   \t 21 \t <4> \t [5.25] \t 0.059 \t\tTGAC TGAC TGAC TGAC TCAC T \n"},
    {"subst", "GGTCATCGAAGCTTCACTGAACTGAACCGAACTGATTGCAGGATCCATGT",
     "      16  ->        35 :   \t 20 \t <5> \t [4.00] \t 0.067 \t\tACTGA ACTGA ACCGA ACTGA \n"},
};
const char *const kStarts[] = {"10", "12", "16"};

const char *const kFormats[] = {"bed",    "gff3",   "simplerepeat", "trgt",    "eh",
                                "longtr", "hipstr", "gangstr",      "straglr", "html"};
// The formats of one line per repetition, the sequence name first.
const char *const kLineFormats[] = {"bed", "gff3", "simplerepeat", "longtr", "hipstr", "gangstr",
                                    "straglr"};

std::string Fasta() {
  std::string fasta;
  for (const Record &r : kRecords) fasta.append(">").append(r.name).append("\n").append(r.letters).append("\n");
  return fasta;
}

// The listing of the run when the records in `kept` keep their repetition.
std::string Listing(const std::set<std::string> &kept) {
  std::string out = Banner();
  for (const Record &r : kRecords) {
    out += std::string("Processing sequence '") + r.name + "'\n\n* Processing window [1 : " +
           std::to_string(std::string(r.letters).size()) + "] *\n\n";
    if (kept.count(r.name) == 0) {
      out += "RESULTS: There are no repeats in the processed sequence\n\n";
      continue;
    }
    std::string rule = " " + std::string(93, '-') + "\n";
    out += "   from   ->       to  : \t size\t <per.>\t [exp.]\t\t err-rate \tsequence\n" + rule +
           r.line + rule + "RESULTS: There is 1 repeat in the processed sequence\n\n";
  }
  return out;
}

struct Outcome {
  std::string dir;
  RunResult result;
};

// A run with the listing on standard output, the filter file and every -o
// format, or (`xml`) with the XML report in place of the listing.
Outcome RunWith(const std::vector<std::string> &extra, bool xml = false) {
  std::vector<std::string> args = {"-fasta", "-res", "1", "-minperiod", "3"};
  if (xml) {
    args.insert(args.end(), {"-xmloutput", "r.xml"});
  } else {
    args.insert(args.end(), {"-filter", "junk.txt"});
    for (const char *f : kFormats) args.insert(args.end(), {"-o", std::string(f) + "=out." + f});
  }
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("@");
  Outcome run;
  run.result = RunQuarnOnFile(args, Fasta(), &run.dir);
  return run;
}

std::vector<std::string> Matches(const std::string &text, const std::string &pattern) {
  std::vector<std::string> found;
  std::regex re(pattern);
  for (std::sregex_iterator m(text.begin(), text.end(), re), e; m != e; ++m) found.push_back((*m)[1]);
  return found;
}

// The lines of `text` that are no comment, keyed by their first field.
std::vector<std::string> DataLines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

struct Case {
  const char *maxerr;
  std::set<std::string> kept;
};

TEST(MaxErr, EveryOutputListsTheSameRepetitions) {
  Outcome all = RunWith({});
  ASSERT_EQ(all.result.status, 0) << all.result.err;
  ASSERT_EQ(all.result.out, Listing({"pure", "stretched", "subst"}));
  const Case kCases[] = {
      {"0", {"pure"}},
      {"0.059", {"pure", "stretched"}},  // as listed: equal is in
      {"0.0668", {"pure", "stretched"}},  // 1/15 is below, but it is listed as 0.067
      {"0.067", {"pure", "stretched", "subst"}},
      {"1", {"pure", "stretched", "subst"}},
  };
  for (const Case &c : kCases) {
    for (const char *threads : {"1", "2"}) {
      SCOPED_TRACE(std::string("-maxerr ") + c.maxerr + " -t " + threads);
      Outcome run = RunWith({"-maxerr", c.maxerr, "-t", threads});
      ASSERT_EQ(run.result.status, 0) << run.result.err;
      EXPECT_EQ(run.result.out, Listing(c.kept));

      Outcome xmlRun = RunWith({"-maxerr", c.maxerr, "-t", threads}, true);
      ASSERT_EQ(xmlRun.result.status, 0) << xmlRun.result.err;
      std::string xml = ReadFile(xmlRun.dir + "/r.xml");
      EXPECT_NE(xml.find(std::string("</minexponent>\n\t<maxerror>") + c.maxerr +
                         "</maxerror>\n</parameters>\n"),
                std::string::npos);
      std::vector<std::string> starts, counts;
      for (size_t i = 0; i < 3; ++i) {
        bool kept = c.kept.count(kRecords[i].name) > 0;
        if (kept) starts.push_back(kStarts[i]);
        counts.push_back(kept ? "1" : "0");
      }
      EXPECT_EQ(Matches(xml, "<start>(\\d+)</start>"), starts);
      EXPECT_EQ(Matches(xml, "<nbofreps>(\\d+)</nbofreps>"), counts);

      // The search rejects what it rejects whatever the bound.
      EXPECT_EQ(ReadFile(run.dir + "/junk.txt"), ReadFile(all.dir + "/junk.txt"));

      for (const char *format : kLineFormats) {
        std::string file = std::string("/out.") + format;
        std::vector<std::string> want;
        for (const std::string &line : DataLines(ReadFile(all.dir + file)))
          if (c.kept.count(line.substr(0, line.find('\t'))) > 0) want.push_back(line);
        EXPECT_EQ(DataLines(ReadFile(run.dir + file)), want) << format;
      }
      // The small records lie within the flanks of trgt and eh: their
      // count lines count the listed repetitions only.
      std::string n = std::to_string(c.kept.size());
      EXPECT_NE(run.result.err.find("trgt: 0 loci written, " + n + " skipped within 250 letters"),
                std::string::npos);
      EXPECT_NE(run.result.err.find("eh: 0 loci written, " + n + " skipped within 1000 letters"),
                std::string::npos);

      // The html page: the repetitions of each sequence in the summary.
      std::string page = ReadFile(run.dir + "/out.html");
      std::vector<std::string> reps;
      for (const Record &r : kRecords) reps.push_back(c.kept.count(r.name) > 0 ? "1" : "0");
      EXPECT_EQ(Matches(page, "<tr><td><a href=\"#map\\d\">\\w+</a></td><td class=\"n\">\\d+</td>"
                              "<td class=\"n\">(\\d+)</td>"),
                reps);
    }
  }
}

}  // namespace
