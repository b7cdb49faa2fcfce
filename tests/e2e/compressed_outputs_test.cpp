// The compressed -o files and the masked FASTA end to end: tabix queries on
// the indexed files against the lines of the text files of the same run,
// bgzip -d against those files, nothing left by a failed run; masked letters
// against the BED of the same run, letter by letter, and samtools faidx
// reading the masked files.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

const std::string kFixtures = QUARN_FIXTURES;

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

std::string Shell(const std::string &command) {
  int status = -1;
  std::string out = RunShell(command, &status);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// The data lines of `text` (a BED or GFF3 file, `firstColumn` the column of
// the start, `zeroBased` BED's 0-based start) that overlap the 1-based
// inclusive region name:from-to, as tabix gives them.
std::string Overlapping(const std::string &text, const std::string &name, int from, int to,
                        size_t firstColumn, bool zeroBased) {
  std::string kept;
  for (const std::string &line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Fields(line);
    int start = std::stoi(f[firstColumn]) + (zeroBased ? 1 : 0);
    int end = std::stoi(f[firstColumn + 1]);
    if (f[0] == name && start <= to && end >= from) kept += line + "\n";
  }
  return kept;
}

TEST(CompressedOutputs, TabixQueriesAndBgzipGiveTheTextFiles) {
  const std::string fasta = ReadFile(kFixtures + "/outputs.fa");
  std::string textDir;
  RunResult text = RunQuarnOnFile(
      {"-fasta", "-res", "1", "-o", "bed=o.bed", "-o", "gff3=o.gff3", "@"}, fasta, &textDir);
  ASSERT_EQ(text.status, 0) << text.err;
  // An index of the other kind left beside the file would be read instead.
  std::string gzDir = MakeTempDir();
  WriteFile(gzDir + "/seq.fa", fasta);
  WriteFile(gzDir + "/o.bed.gz.csi", "stale");
  RunResult gz = RunQuarn(
      {"-fasta", "-res", "1", "-o", "bed=o.bed.gz", "-o", "gff3=o.gff3.gz", "seq.fa"}, gzDir);
  ASSERT_EQ(gz.status, 0) << gz.err;
  EXPECT_EQ(gz.out, text.out);
  EXPECT_EQ(DirEntries(gzDir), (std::vector<std::string>{"o.bed.gz", "o.bed.gz.tbi", "o.gff3.gz",
                                                         "o.gff3.gz.tbi", "seq.fa"}));
  const std::string bed = ReadFile(textDir + "/o.bed");
  const std::string gff = ReadFile(textDir + "/o.gff3");
  EXPECT_EQ(Shell("bgzip -dc " + gzDir + "/o.bed.gz"), bed);
  // GFF3: the '#' lines come first (tabix reads no '#' line after the
  // first feature), the features in their order.
  std::string meta, features;
  for (const std::string &line : Lines(gff)) (line[0] == '#' ? meta : features) += line + "\n";
  EXPECT_EQ(Shell("bgzip -dc " + gzDir + "/o.gff3.gz"), meta + features);
  EXPECT_EQ(Shell("tabix -H " + gzDir + "/o.gff3.gz"), meta);

  struct Region {
    const char *name;
    int from, to;
  };
  // The whole of a record, parts that cut a repetition, a single letter at
  // a repetition's first and last letters, none, a name without lines.
  for (Region r : {Region{"chr1", 1, 1000}, {"chr1", 20, 45}, {"chr1", 7, 7}, {"chr1", 28, 28},
                   {"chr1", 29, 40}, {"chr2", 1, 7}, {"chr2", 25, 38}, {"chr2", 52, 52},
                   {"chr3", 1, 100}}) {
    std::string region =
        std::string(r.name) + ":" + std::to_string(r.from) + "-" + std::to_string(r.to);
    SCOPED_TRACE(region);
    EXPECT_EQ(Shell("tabix " + gzDir + "/o.bed.gz " + region),
              Overlapping(bed, r.name, r.from, r.to, 1, true));
    EXPECT_EQ(Shell("tabix " + gzDir + "/o.gff3.gz " + region),
              Overlapping(gff, r.name, r.from, r.to, 3, false));
  }
}

TEST(CompressedOutputs, OtherNamesAndFailedRunsAsBefore) {
  // A name without .gz and standard output stay text.
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "bed=o.bed", "-o", "gff3=-", "@"},
                               ">a\nGATCCAGTCAGTCAGTCAGTCAGTTGCA\n", &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/o.bed"), "a\t4\t24\tCAGT\t1000\t.\t4\t5.00\t0.000\t20\n");
  EXPECT_EQ(r.out.substr(0, 16), "##gff-version 3\n");
  // A failed run leaves neither a compressed file nor an index.
  dir.clear();
  RunResult bad = RunQuarnOnFile(
      {"-fasta", "-o", "bed=o.bed.gz", "-o", "gff3=o.gff3.gz", "-o", "softmask=m.fa.gz", "@"},
      ">a\nACGTACGTACGTACGTAC\n>b\nACGTXACGT\n", &dir);
  EXPECT_EQ(bad.status, 16);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"seq.fa"});
  // An index needs the lines of a name together: a name met again is
  // refused as in the text formats.
  dir.clear();
  RunResult twice =
      RunQuarnOnFile({"-fasta", "-o", "trgt=t.bed.gz", "@"}, ">a\nACGT\n>a\nACGT\n", &dir);
  EXPECT_EQ(twice.status, 26);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"seq.fa"});
}

// A FASTA file's records: name line (without '>') and letters.
struct Record {
  std::string head;
  std::string letters;
};

std::vector<Record> ReadFasta(const std::string &text, bool checkLines) {
  std::vector<Record> records;
  for (const std::string &line : Lines(text)) {
    if (!line.empty() && line[0] == '>') {
      records.push_back({line.substr(1), ""});
    } else if (!records.empty()) {
      if (checkLines) {
        EXPECT_LE(line.size(), 60u) << line;
      }
      records.back().letters += line;
    }
  }
  return records;
}

struct MaskCase {
  const char *name;
  std::vector<std::string> args;
  std::string input;
};

void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

class MaskedFasta : public ::testing::TestWithParam<MaskCase> {};

// Lower case letters, an N outside the gaps, and a gap of 5 N's.
const char kGapped[] =
    ">g1 with words\n"
    "TTGACCAGTcagtcagtcagTCAGTGAACTTGCANNNNNGATCGATCGATCGATCGATCCTAGGTTACCATTTAAGGCC\n"
    "ATATATATATATATATGCNGTGCACCTGAGTCTGTCTGTCTGTCTGTCTGAATTCCGGAATCCGTAAGCTTGACTGGCAAA\n"
    ">g2\n"
    "CCGTTAGAGAGAGAGAGAGCTAGCTTGCATGACCCCCCCCGTAGTTGAC\n";

TEST_P(MaskedFasta, LowerCaseExactlyInsideTheBedIntervals) {
  const MaskCase &c = GetParam();
  std::string dir;
  std::vector<std::string> args = c.args;
  args.insert(args.end(),
              {"-o", "bed=o.bed", "-o", "softmask=soft.fa", "-o", "hardmask=hard.fa", "@"});
  RunResult r = RunQuarnOnFile(args, c.input, &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const bool fasta = c.args[0] == "-fasta";
  // A plain file's record is named by the file.
  std::vector<Record> input =
      fasta ? ReadFasta(c.input, false) : std::vector<Record>{{"seq", Lines(c.input)[0]}};
  std::vector<Record> soft = ReadFasta(ReadFile(dir + "/soft.fa"), true);
  std::vector<Record> hard = ReadFasta(ReadFile(dir + "/hard.fa"), true);
  ASSERT_EQ(soft.size(), input.size());
  ASSERT_EQ(hard.size(), input.size());
  std::vector<std::string> bed = Lines(ReadFile(dir + "/o.bed"));
  ASSERT_FALSE(bed.empty());
  for (size_t k = 0; k < input.size(); ++k) {
    const std::string &letters = input[k].letters;
    EXPECT_EQ(soft[k].head, input[k].head);
    EXPECT_EQ(hard[k].head, input[k].head);
    ASSERT_EQ(soft[k].letters.size(), letters.size());
    ASSERT_EQ(hard[k].letters.size(), letters.size());
    std::string name = input[k].head.substr(0, input[k].head.find(' '));
    std::vector<bool> inside(letters.size(), false);
    for (const std::string &line : bed) {
      std::vector<std::string> f = Fields(line);
      if (f[0] != name) continue;
      for (int i = std::stoi(f[1]); i < std::stoi(f[2]); ++i) inside[static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < letters.size(); ++i) {
      auto letter = static_cast<unsigned char>(letters[i]);
      char lower = static_cast<char>(std::tolower(letter));
      char upper = static_cast<char>(std::toupper(letter));
      EXPECT_EQ(soft[k].letters[i], inside[i] ? lower : upper) << name << " at " << i;
      EXPECT_EQ(hard[k].letters[i], inside[i] ? 'N' : letters[i]) << name << " at " << i;
    }
  }
  // samtools faidx indexes both files and gives their first record back.
  std::string first = input[0].head.substr(0, input[0].head.find(' '));
  for (const std::vector<Record> *masked : {&soft, &hard}) {
    std::string file = masked == &soft ? "soft.fa" : "hard.fa";
    std::vector<std::string> got = Lines(Shell("cd " + dir + " && samtools faidx " + file + " " + first));
    ASSERT_FALSE(got.empty()) << file;
    EXPECT_EQ(got[0], ">" + first);
    std::string letters;
    for (size_t i = 1; i < got.size(); ++i) letters += got[i];
    EXPECT_EQ(letters, (*masked)[0].letters) << file;
  }
}

const MaskCase kMaskCases[] = {
    {"Fixture", {"-fasta", "-res", "1"}, ReadFile(kFixtures + "/outputs.fa")},
    {"NoOverlap", {"-fasta", "-res", "1", "-nooverlap"}, ReadFile(kFixtures + "/outputs.fa")},
    {"GapsAndLowerCase", {"-fasta", "-res", "1", "-gaps", "5"}, kGapped},
    {"Windows", {"-fasta", "-res", "1", "-gaps", "5", "-win", "20"}, kGapped},
    // The whole record, the letters outside the range unmasked.
    {"FromTo", {"-fasta", "-gaps", "5", "-from", "10", "-to", "60"}, kGapped},
    {"ThreeThreads", {"-fasta", "-res", "1", "-gaps", "5", "-t", "3", "-win", "30"}, kGapped},
    {"PlainFile",
     {"-res", "1"},
     "GATCCTGAAGCAGCAGCATCAGCAGCTTGGACCTAGTTACGGTCAGGTCAGGTCAGGTCACTGATCCA\n"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, MaskedFasta, ::testing::ValuesIn(kMaskCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MaskedFasta, CompressedIsBgzfThatSamtoolsReads) {
  const std::string fasta = ReadFile(kFixtures + "/outputs.fa");
  std::string dir = MakeTempDir();
  WriteFile(dir + "/seq.fa", fasta);
  RunResult r = RunQuarn(
      {"-fasta", "-res", "1", "-o", "softmask=s.fa", "-o", "hardmask=h.fa.gz", "seq.fa"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult again = RunQuarn({"-fasta", "-res", "1", "-o", "hardmask=h.fa", "seq.fa"}, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Shell("bgzip -dc " + dir + "/h.fa.gz"), ReadFile(dir + "/h.fa"));
  // Written by hand: chr2 holds GTAC repeats at 7..24.
  EXPECT_EQ(Shell("samtools faidx " + dir + "/h.fa.gz chr2:5-12"), ">chr2:5-12\nTTNNNNNN\n");
  EXPECT_EQ(Shell("samtools faidx " + dir + "/s.fa chr2:1-10"), ">chr2:1-10\nTGCATTggac\n");
}

}  // namespace
