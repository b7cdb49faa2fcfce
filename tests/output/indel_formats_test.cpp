// The -o formats of repetitions with insertions and deletions: every format
// over one hand-made sequence of two such repetitions and an exact one
// between them, lines derived by hand; the real tools reading the files;
// the columns of the html page.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/records.h"
#include "output/catalogs.h"
#include "output/formats.h"
#include "output/html/html.h"
#include "support/run_quarn.h"

namespace {

// A: (CAG)5 T (CAG)5 at 1101..1131, the T inserted: 30 matches and one
// insertion, score 2 × 30 - 7 = 53, 10 copies, error rate 1 - 30/31.
const std::string kA = "CAGCAGCAGCAGCAGTCAGCAGCAGCAGCAG";
// C: an exact (AC)6 at 1136..1147, a repetition as listed without -indels.
const std::string kC = "ACACACACACAC";
// B: five copies of GATTACAGGCTC at 1152..1210, the third without its fifth
// letter (A), the fifth with T for its eighth (G): 58 matches, a mismatch
// and a deletion over 60 unit letters, score 2 × 58 - 7 - 7 = 102, error
// rate 1 - 58/60.
const std::string kB = "GATTACAGGCTC" "GATTACAGGCTC" "GATTCAGGCTC" "GATTACAGGCTC" "GATTACATGCTC";

std::string Filler(size_t n) {
  std::string letters;
  while (letters.size() < n) letters += "TTGACCGTA";
  letters.resize(n);
  return letters;
}

// chrI, 2310 letters: 1100 of filler, A, 4, C, 4, B, 1100.
const std::string kText =
    Filler(1100) + kA + Filler(4) + kC + Filler(4) + kB + Filler(1100);

SequenceRecords Fixture() {
  ResetRecords();
  const char *t = kText.c_str();
  CollectIndelRepetition(t + 1151, 1152, 59, "GATTACAGGCTC", 5.0f, 1.0f - 58.0f / 60.0f, 102, 58,
                         1, 0, 1);
  CollectRepetition(t + 1135, 1136, 1147, 2, 6.0f, 0.0f);
  CollectIndelRepetition(t + 1100, 1101, 31, "CAG", 10.0f, 1.0f - 30.0f / 31.0f, 53, 30, 0, 1, 0);
  return TakeSequence("chrI", static_cast<std::int64_t>(kText.size()));
}

// The file format `name` writes of `seq` in `dir`, and what it writes to
// standard error.
std::string WriteFormat(const char *name, const SequenceRecords &seq, const std::string &dir,
                        std::string *err = nullptr) {
  const OutputFormat *format = FindOutputFormat(name, std::string(name).size());
  EXPECT_NE(format, nullptr) << name;
  if (format == nullptr) return "";
  std::string path = dir + "/out." + name;
  FILE *out = std::fopen(path.c_str(), "w");
  EXPECT_NE(out, nullptr) << path;
  if (out == nullptr) return "";
  testing::internal::CaptureStderr();
  if (format->head != nullptr) format->head(out);
  format->sequence(out, seq);
  if (format->tail != nullptr) format->tail(out);
  std::string written = testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = written;
  std::fclose(out);
  return ReadFile(path);
}

struct FormatCase {
  const char *format;
  std::string file;
  std::string err;  // the catalogs' counts
};

TEST(IndelFormats, EveryFormatOfAHandMadeSequence) {
  ResetCatalogs();
  const FormatCase cases[] = {
      // Error rates 1 - 30/31 = 0.032 and 1 - 58/60 = 0.033 as listed; the
      // copies are the number of copies (10 where 31 / 3 would give 10.33).
      {"bed",
       "chrI\t1100\t1131\tCAG\t968\t.\t3\t10.00\t0.032\t31\n"
       "chrI\t1135\t1147\tAC\t1000\t.\t2\t6.00\t0.000\t12\n"
       "chrI\t1151\t1210\tGATTACAGGCTC\t967\t.\t12\t5.00\t0.033\t59\n",
       ""},
      // perMatch round(100 × 30/31) = 97 and round(100 × 58/60) = 97;
      // perIndel round(100 × 1/31) = 3 and round(100 × 1/60) = 2; score the
      // alignment's; copyNum 30/3 and 60/12. A: 10 each of A, C, G and one T
      // of 31, entropy 1.739; B: 14 A, 15 C, 14 G, 16 T of 59, entropy 1.998.
      // The exact one as without -indels: 10 pairs, score 20.
      {"simplerepeat",
       "chrI\t1100\t1131\tquarn\t3\t10.0\t3\t97\t3\t53\t32\t32\t32\t3\t1.74\tCAG\n"
       "chrI\t1135\t1147\tquarn\t2\t6.0\t2\t100\t0\t20\t50\t50\t0\t0\t1.00\tAC\n"
       "chrI\t1151\t1210\tquarn\t12\t5.0\t12\t97\t2\t102\t24\t25\t24\t27\t2.00\tGATTACAGGCTC\n",
       ""},
      // indel_rate 1/31 = 0.032 and 1/60 = 0.017; none for the exact one.
      {"gff3",
       "##gff-version 3\n##sequence-region chrI 1 2310\n"
       "chrI\tquarn\ttandem_repeat\t1101\t1131\t.\t.\t.\tID=chrI_1101_1131_p3;Name=CAG;period=3;"
       "copies=10.00;error_rate=0.032;align_score=53;indel_rate=0.032\n"
       "chrI\tquarn\ttandem_repeat\t1136\t1147\t.\t.\t.\tID=chrI_1136_1147_p2;Name=AC;period=2;"
       "copies=6.00;error_rate=0.000\n"
       "chrI\tquarn\ttandem_repeat\t1152\t1210\t.\t.\t.\tID=chrI_1152_1210_p12;"
       "Name=GATTACAGGCTC;period=12;copies=5.00;error_rate=0.033;align_score=102;"
       "indel_rate=0.017\n",
       ""},
      // The consensus is the motif; every locus has 1100 letters or more on
      // either side, so the flanks keep them all.
      {"trgt",
       "chrI\t1100\t1131\tID=chrI_1100_1131_CAG;MOTIFS=CAG;STRUC=(CAG)n\n"
       "chrI\t1135\t1147\tID=chrI_1135_1147_AC;MOTIFS=AC;STRUC=(AC)n\n"
       "chrI\t1151\t1210\tID=chrI_1151_1210_GATTACAGGCTC;MOTIFS=GATTACAGGCTC;"
       "STRUC=(GATTACAGGCTC)n\n",
       "trgt: 3 loci written, 0 skipped within 250 letters of a sequence end\n"},
      {"eh",
       "[\n"
       "  {\"LocusId\": \"chrI_1100_1131_CAG\", \"LocusStructure\": \"(CAG)*\", "
       "\"ReferenceRegion\": \"chrI:1100-1131\", \"VariantType\": \"Repeat\"},\n"
       "  {\"LocusId\": \"chrI_1135_1147_AC\", \"LocusStructure\": \"(AC)*\", "
       "\"ReferenceRegion\": \"chrI:1135-1147\", \"VariantType\": \"Repeat\"},\n"
       "  {\"LocusId\": \"chrI_1151_1210_GATTACAGGCTC\", \"LocusStructure\": "
       "\"(GATTACAGGCTC)*\", \"ReferenceRegion\": \"chrI:1151-1210\", \"VariantType\": "
       "\"Repeat\"}\n]\n",
       "eh: 3 loci written, 0 skipped within 1000 letters of a sequence end\n"},
      {"longtr",
       "chrI\t1101\t1131\tCAG\tchrI_1100_1131_CAG\n"
       "chrI\t1136\t1147\tAC\tchrI_1135_1147_AC\n"
       "chrI\t1152\t1210\tGATTACAGGCTC\tchrI_1151_1210_GATTACAGGCTC\n",
       "longtr: 3 loci written\n"},
      // The period limit holds for the consensus: B's 12 is above 9.
      {"hipstr",
       "chrI\t1101\t1131\t3\t10.00\tchrI_1100_1131_CAG\tCAG\n"
       "chrI\t1136\t1147\t2\t6.00\tchrI_1135_1147_AC\tAC\n",
       "hipstr: 2 loci written, 1 skipped with a period above 9\n"},
      {"gangstr",
       "chrI\t1101\t1131\t3\tCAG\n"
       "chrI\t1136\t1147\t2\tAC\n"
       "chrI\t1152\t1210\t12\tGATTACAGGCTC\n",
       "gangstr: 3 loci written\n"},
      {"straglr",
       "chrI\t1100\t1131\tCAG\n"
       "chrI\t1135\t1147\tAC\n"
       "chrI\t1151\t1210\tGATTACAGGCTC\n",
       "straglr: 3 loci written\n"},
  };
  SequenceRecords seq = Fixture();
  ASSERT_EQ(seq.reps.size(), 3u);
  std::string dir = MakeTempDir();
  for (const FormatCase &c : cases) {
    std::string err;
    EXPECT_EQ(WriteFormat(c.format, seq, dir, &err), c.file) << c.format;
    EXPECT_EQ(err, c.err) << c.format;
  }
  ResetCatalogs();
}

void NeedTool(const char *tool) {
  int status = 0;
  RunShell(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0) << tool << " is missing: scripts/setup.sh installs it";
}

TEST(IndelFormats, RealToolsReadTheFiles) {
  NeedTool("bedtools");
  NeedTool("gt");
  NeedTool("jq");
  SequenceRecords seq = Fixture();
  std::string dir = MakeTempDir();
  WriteFile(dir + "/seq.fa", ">chrI\n" + kText + "\n");
  WriteFormat("bed", seq, dir);
  WriteFormat("gff3", seq, dir);
  WriteFormat("eh", seq, dir);
  ResetCatalogs();

  // The BED coordinates cut out exactly the letters of each repetition.
  int status = -1;
  std::string letters = RunShell(
      "cd " + dir + " && bedtools getfasta -tab -fi seq.fa -bed out.bed 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(letters, "chrI:1100-1131\t" + kA + "\nchrI:1135-1147\t" + kC +
                         "\nchrI:1151-1210\t" + kB + "\n");

  std::string report = RunShell("gt gff3validator " + dir + "/out.gff3 2>&1", &status);
  EXPECT_EQ(status, 0) << report;

  std::string eh = RunShell(
      "jq -r '.[] | .ReferenceRegion + \" \" + .LocusStructure' " + dir + "/out.eh", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(eh, "chrI:1100-1131 (CAG)*\nchrI:1135-1147 (AC)*\nchrI:1151-1210 (GATTACAGGCTC)*\n");
}

// The cells of the rows of the longest repetitions' table, tags stripped.
std::vector<std::vector<std::string>> LongestRows(const std::string &page) {
  std::string table = page.substr(page.find("<h2 id=\"longest\""));
  std::vector<std::vector<std::string>> rows;
  static const std::regex kRow("<tr>(.*?)</tr>");
  static const std::regex kCell("<t[dh][^>]*>(.*?)</t[dh]>");
  for (std::sregex_iterator r(table.begin(), table.end(), kRow), e; r != e; ++r) {
    std::string row = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(row.begin(), row.end(), kCell); c != e; ++c) cells.push_back((*c)[1]);
    rows.push_back(cells);
  }
  return rows;
}

TEST(IndelFormats, HtmlPageShowsScoreAndIndelsOfTheLongest) {
  SequenceRecords seq = Fixture();
  std::string dir = MakeTempDir();
  ResetHtmlReport();
  NoteRunForReport({"quarn", "-indels", "-o", "html=out.html", "seq.fa"}, "seq.fa");
  from = 0;  // the whole sequence searched, as the checks of a run leave it
  to = static_cast<int>(kText.size());
  std::string page = WriteFormat("html", seq, dir);
  ResetParameters();
  ResetHtmlReport();

  // Longest first; the exact one has no alignment and leaves the cells empty.
  using Row = std::vector<std::string>;
  EXPECT_EQ(LongestRows(page),
            (std::vector<Row>{
                {"sequence", "start", "end", "length", "period", "exponent", "error rate", "score",
                 "indels", "unit"},
                {"chrI", "1,152", "1,210", "59", "12", "5.00", "0.033", "102", "2 %",
                 "GATTACAGGCTC"},
                {"chrI", "1,101", "1,131", "31", "3", "10.00", "0.032", "53", "3 %", "CAG"},
                {"chrI", "1,136", "1,147", "12", "2", "6.00", "0.000", "", "", "AC"},
            }));
  EXPECT_NE(page.find("Score and indels, of a repetition with insertions and deletions"),
            std::string::npos);

  // The HTML parser of xmllint knows no SVG element names; anything else it
  // reports is a fault.
  NeedTool("xmllint");
  int status = -1;
  std::string errors = RunShell("xmllint --html --noout " + dir + "/out.html 2>&1", &status);
  EXPECT_EQ(status, 0) << errors;
  static const std::regex kUnknownTag(
      ".*HTML parser error : Tag (svg|g|rect|path|line|text|title) invalid");
  std::stringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("parser error") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(line, kUnknownTag)) << line;
    }
  }
}

}  // namespace
