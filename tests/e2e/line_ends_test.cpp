// Files with Windows line ends: a carriage return before a line feed ends a
// line as the line feed alone does, in name lines, sequence lines and plain
// files alike, so every output is that of the file with line feeds only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

std::string Fixture(const std::string &name) {
  return ReadFile(std::string(QUARN_FIXTURES) + "/" + name);
}

std::string WithoutCarriageReturns(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The name lines of a FASTA text left out: a plain sequence file.
std::string SequenceLines(const std::string &fasta) {
  std::string plain;
  for (size_t at = 0; at < fasta.size();) {
    size_t end = fasta.find('\n', at);
    end = end == std::string::npos ? fasta.size() : end + 1;
    if (fasta[at] != '>') plain += fasta.substr(at, end - at);
    at = end;
  }
  return plain;
}

struct Outputs {
  RunResult run;
  std::string xml;
  std::string bed;
};

Outputs RunWithOutputs(std::vector<std::string> args, const std::string &file) {
  args.insert(args.end() - 1, {"-xmloutput", "r.xml", "-o", "bed=out.bed"});
  std::string dir;
  Outputs o;
  o.run = RunQuarnOnFile(args, file, &dir);
  o.xml = MaskXmlTime(ReadFile(dir + "/r.xml"));
  o.bed = ReadFile(dir + "/out.bed");
  return o;
}

void ExpectAlike(const std::vector<std::string> &args, const std::string &crlf) {
  const std::string lf = WithoutCarriageReturns(crlf);
  ASSERT_NE(crlf, lf);
  Outputs a = RunWithOutputs(args, crlf);
  Outputs b = RunWithOutputs(args, lf);
  EXPECT_EQ(a.run.status, 0) << a.run.err;
  EXPECT_EQ(a.run.out, b.run.out);
  EXPECT_EQ(a.run.err, b.run.err);
  EXPECT_EQ(a.run.status, b.run.status);
  EXPECT_EQ(a.xml, b.xml);
  EXPECT_EQ(a.bed, b.bed);
}

TEST(LineEnds, CarriageReturnsBeforeLineFeedsChangeNoOutput) {
  const std::string crlf = Fixture("crlf.fa");
  // Its twin with line feeds alone is the fixture of the hand-derived outputs.
  ASSERT_EQ(WithoutCarriageReturns(crlf), Fixture("outputs.fa"));
  EXPECT_EQ(RunWithOutputs({"-fasta", "-res", "1", "@"}, crlf).bed, Fixture("outputs.bed"));
  ExpectAlike({"-fasta", "-res", "1", "@"}, crlf);
  // Windows cut between the two bytes of a line end, on several threads.
  ExpectAlike({"-fasta", "-res", "1", "-win", "7", "-t", "2", "@"}, crlf);
  ExpectAlike({"-fasta", "-gaps", "3", "@"}, crlf + ">gap\r\nACGTNNN\r\nNACGTACGT\r\n\r\n");
  ExpectAlike({"-res", "1", "@"}, SequenceLines(crlf));
}

// The stream reads the file in blocks of 2^18 bytes: a line end split
// between two of them.
TEST(LineEnds, LineEndAcrossTheReadBlocks) {
  std::string crlf;
  for (int i = 0; crlf.size() < (1u << 18) - 1; ++i) crlf += "ACGGTCATTGCA"[i % 12];
  crlf += "\r\nACGT\r\n";
  ASSERT_EQ(crlf.substr((1u << 18) - 1, 2), "\r\n");
  ExpectAlike({"-minperiod", "12", "-maxperiod", "12", "-noprint", "@"}, crlf);
}

}  // namespace
