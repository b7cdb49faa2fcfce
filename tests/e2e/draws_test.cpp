// The draws for N's across a split input: -countdraws tells, per record, the
// draws a run over the whole file makes before it and in it, and a run over
// the later records of the file that starts after those draws (-draws)
// replaces their N's as the whole-file run does, so its output is the
// whole-file run's for those records.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/letters_with_ns.h"
#include "support/run_quarn.h"

namespace {

struct TableCase {
  const char *name;
  std::string fasta;
  std::vector<std::string> options;
  std::string table;  // derived by hand from the letters
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class DrawTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(DrawTable, CountsTheN_sOfTheWindowsRecoded) {
  const TableCase &c = GetParam();
  std::vector<std::string> args = {"-fasta", "-countdraws"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back("@");
  RunResult r = RunQuarnOnFile(args, c.fasta);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.table);
  EXPECT_EQ(r.err, "");
}

// r1 holds 16 letters and 3 N's (one alone, two in a row), r2 10 letters
// and one N, r3 none; a record named only by blanks is named by its number.
const std::string kThree = ">r1 first\nACGTNACGT\nNNACGGT\n>r2\nNACGTACGTA\n>   \nACGT\n";

const TableCase kTables[] = {
    {"every N of a record is drawn", kThree, {}, "r1\t0\t3\nr2\t3\t1\nrecord3\t4\t0\n"},
    // The two N's in a row are a gap.
    {"a gap draws nothing", kThree, {"-gaps", "2"}, "r1\t0\t1\nr2\t1\t1\nrecord3\t2\t0\n"},
    // A window of fewer than 2 * 9 letters is not searched: r1 has 16.
    {"a record too short for the period", kThree, {"-minperiod", "9"},
     "r1\t0\t0\nr2\t0\t0\nrecord3\t0\t0\n"},
    // -from 6 -to 10: r1's letters 6..10 hold the N at 10; r2's none.
    {"the range of each record", kThree, {"-from", "6", "-to", "10"},
     "r1\t0\t1\nr2\t1\t0\nrecord3\t1\t0\n"},
    // Windows of 2 * 3 letters every 3: over 8 letters [0,6) then the last
    // [3,8) of 5 letters, below 2 * 3: the N at 7 is in no window searched.
    {"the last window too short", ">w\nACNGTAGN\n", {"-win", "3", "-minperiod", "3"}, "w\t0\t1\n"},
    // A carriage return before a line feed ends a line; alone it is a letter.
    {"line ends", ">c\r\nACGN\r\nN\rA\r\n", {}, "c\t0\t2\n"},
};

INSTANTIATE_TEST_SUITE_P(E2E, DrawTable, ::testing::ValuesIn(kTables));

TEST(DrawTable, PlainFilesSequencesAndCompressedStandardInput) {
  RunResult s = RunQuarn({"-countdraws", "-s", "NACNNGT"});
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, "sequence\t0\t3\n");
  std::string dir;
  RunResult plain = RunQuarnOnFile({"-countdraws", "@"}, "ACGN\nNA\n", &dir);
  EXPECT_EQ(plain.out, "seq\t0\t2\n");
  int status = 0;
  WriteFile(dir + "/three.fa", kThree);
  RunShell("gzip " + dir + "/three.fa", &status);
  ASSERT_EQ(status, 0);
  const std::string piped =
      RunShell("cat " + dir + "/three.fa.gz | " + std::string(QUARN_BINARY) + " -fasta -countdraws -", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(piped, "r1\t0\t3\nr2\t3\t1\nrecord3\t4\t0\n");
}

TEST(DrawTable, RefusesTheOptionsThatWriteResults) {
  const std::string dir = MakeTempDir();
  const std::vector<std::vector<std::string>> others = {
      {"-o", "bed=" + dir + "/x.bed"}, {"-xmloutput", dir + "/x.xml"},
      {"-filter", dir + "/x.txt"}, {"-region", "r1"}};
  for (const auto &other : others) {
    std::vector<std::string> args = {"-fasta", "-countdraws"};
    args.insert(args.end(), other.begin(), other.end());
    args.push_back("@");
    RunResult r = RunQuarnOnFile(args, kThree);
    EXPECT_EQ(r.status, 45) << other[0];
    EXPECT_EQ(r.out, "") << other[0];
    // The XML report, already begun, records the failure.
    EXPECT_EQ(r.err.rfind("Error: -countdraws counts the draws of the whole input and writes nothing else:\n"
                          "it cannot be combined with -o, -xmloutput, -filter or -region\n",
                          0),
              0u)
        << r.err;
  }
  RunResult negative = RunQuarn({"-draws", "-1", "-s", "ACGT"});
  EXPECT_EQ(negative.status, 8);
  EXPECT_NE(negative.err.find("-draws (=-1)"), std::string::npos) << negative.err;
}

// Records of very different lengths with N's outside gaps, runs of up to 12
// among them (gaps for the smaller -gaps).
std::vector<std::pair<std::string, std::string>> Records() {
  std::mt19937 random(27);
  std::vector<std::pair<std::string, std::string>> records;
  const size_t lengths[] = {900, 40, 1500, 3, 2500, 700};
  for (size_t k = 0; k < 6; ++k)
    records.emplace_back(std::string(1, 's') + std::to_string(k + 1), LettersWithNs(random, lengths[k], 12));
  return records;
}

std::string Fasta(const std::vector<std::pair<std::string, std::string>> &records, size_t first) {
  std::string text;
  for (size_t k = first; k < records.size(); ++k) {
    text += ">" + records[k].first + "\n";
    for (size_t i = 0; i < records[k].second.size(); i += 60) text += records[k].second.substr(i, 60) + "\n";
  }
  return text;
}

// The lines of a BED text from the first of record `name` on (none when
// no line names it or a later record).
std::string BedFrom(const std::string &bed, const std::vector<std::pair<std::string, std::string>> &records,
                    size_t first) {
  for (size_t k = first; k < records.size(); ++k) {
    const size_t at = bed.rfind(records[k].first + "\t", 0) == 0 ? 0 : bed.find("\n" + records[k].first + "\t");
    if (at != std::string::npos) return bed.substr(at == 0 ? 0 : at + 1);
  }
  return "";
}

// From the "Processing sequence" line of record `name` to the end.
std::string From(const std::string &out, const std::string &name) {
  const size_t at = out.find("Processing sequence '" + name + "'");
  return at == std::string::npos ? "" : out.substr(at);
}

class SplitRuns : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SplitRuns, StartAtTheDrawsOfTheWholeFileRun) {
  const auto records = Records();
  const std::string dir = MakeTempDir();
  const std::string whole = Fasta(records, 0);
  WriteFile(dir + "/whole.fa", whole);
  auto run = [&](std::vector<std::string> extra, const std::string &path) {
    std::vector<std::string> args = {"-fasta"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", "bed=" + dir + "/out.bed", path});
    RunResult r = RunQuarn(args);
    return std::make_pair(r, ReadFile(dir + "/out.bed"));
  };
  const auto [all, allBed] = run({}, dir + "/whole.fa");
  ASSERT_EQ(all.status, 0) << all.err;
  RunResult counted = RunQuarn([&] {
    std::vector<std::string> args = {"-fasta", "-countdraws"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    args.push_back(dir + "/whole.fa");
    return args;
  }());
  ASSERT_EQ(counted.status, 0) << counted.err;
  std::vector<long> before;
  for (size_t at = 0; at < counted.out.size();) {
    const size_t tab = counted.out.find('\t', at);
    before.push_back(std::stol(counted.out.substr(tab + 1)));
    at = counted.out.find('\n', at) + 1;
  }
  ASSERT_EQ(before.size(), records.size());
  EXPECT_GT(before.back(), 0);
  for (size_t k = 1; k < records.size(); ++k) {
    SCOPED_TRACE(records[k].first);
    // Padded with line ends to the whole file's size, on which the defaults
    // depend.
    std::string later = Fasta(records, k);
    later += std::string(whole.size() - later.size(), '\n');
    WriteFile(dir + "/later.fa", later);
    const auto [part, partBed] = run({"-draws", std::to_string(before[k])}, dir + "/later.fa");
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(From(part.out, records[k].first), From(all.out, records[k].first));
    EXPECT_EQ(partBed, BedFrom(allBed, records, k));
  }
}

INSTANTIATE_TEST_SUITE_P(E2E, SplitRuns,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"-gaps", "5"},
                                           std::vector<std::string>{"-win", "60", "-gaps", "3"},
                                           std::vector<std::string>{"-minperiod", "30", "-win", "100", "-gaps", "3"},
                                           std::vector<std::string>{"-from", "20", "-to", "1200"},
                                           std::vector<std::string>{"-res", "1", "-t", "3"}));

}  // namespace
