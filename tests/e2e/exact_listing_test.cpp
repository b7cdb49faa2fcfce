// Whole runs of the exact search, text and XML, against hand-derived
// listings: the worked example caccacca, and two FASTA records in windows
// (a listed run; a soft-masked run that goes on past its window and is
// therefore dropped with the warning).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

std::string Fixture(const std::string &name) { return ReadFile(std::string(QUARN_FIXTURES) + "/" + name); }

std::string StampFree(const std::string &xml) {
  static const std::regex stamp("<time>[^<]*\n</time>");
  return std::regex_replace(xml, stamp, "<time>TIME</time>");
}

struct Case {
  std::vector<std::string> args;  // "@" is the input file
  std::string input;              // fixture written as the input file, or empty
  std::string expected;           // fixture: standard output after the banner, or the report
  bool xml;
};

TEST(ExactListing, WholeRunsMatchHandDerivedOutput) {
  const Case cases[] = {
      {{"-allowsmall", "-s", "caccacca"}, "", "caccacca.txt", false},
      {{"-allowsmall", "-xmloutput", "out.xml", "-s", "caccacca"}, "", "caccacca.xml", true},
      {{"-fasta", "-win", "8", "@"}, "windows.fa", "windows.txt", false},
      {{"-fasta", "-win", "8", "-noprint", "-xmloutput", "out.xml", "@"}, "windows.fa", "windows.xml", true},
  };
  for (const Case &c : cases) {
    std::string dir;
    RunResult r = RunQuarnOnFile(c.args, c.input.empty() ? "" : Fixture(c.input), &dir);
    EXPECT_EQ(r.status, 0) << c.expected;
    EXPECT_EQ(r.err, "") << c.expected;
    if (c.xml) {
      EXPECT_EQ(StampFree(ReadFile(dir + "/out.xml")), Fixture(c.expected));
      EXPECT_EQ(r.out, Banner() + "results in xml format are written in file out.xml\n");
    } else {
      EXPECT_EQ(r.out, Banner() + Fixture(c.expected)) << c.expected;
    }
  }
}

// With a resolution of 1 or more, a window of one repeated letter (one or two
// factors) ends the run before anything of it is listed.
TEST(ExactListing, TwoFactorsEndAnApproximateRun) {
  std::string dir;
  RunResult r = RunQuarnOnFile({"-res", "1", "-xmloutput", "out.xml", "-s", std::string(40, 'a')}, "", &dir);
  EXPECT_EQ(r.status, 71);
  EXPECT_EQ(r.out, Banner() +
                       "Error: number of errors is too big for this sequence\n"
                       "       (or the sequence has too regular structure)\n"
                       "       Run with a smaller number of errors\n"
                       "results in xml format are written in file out.xml\n");
  std::string xml = ReadFile(dir + "/out.xml");
  EXPECT_NE(xml.find("<windowend>40</windowend>\n</window>\n</results>\n<errorcode>71</errorcode>\n</quarn>\n"),
            std::string::npos)
      << xml;
}

}  // namespace
