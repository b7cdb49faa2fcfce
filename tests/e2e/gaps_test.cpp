// -gaps end to end: the stretches between runs of N's, their windows in the
// sequence's own positions, the listing and report on both sides of a gap,
// and an independent check of every stretch against the same letters given
// as a record of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/run_quarn.h"
#include "support/window_text.h"

namespace {

std::string Ns(int n, char letter = 'N') { return std::string(n, letter); }

// Framing: with -minperiod 100 every window is too short, so the output is
// the windows alone.
struct GapCase {
  const char *name;
  std::vector<std::string> args;  // "@" stands for the path of a file holding `file`
  std::string file;
  std::string out;  // after the banner
};

void PrintTo(const GapCase &c, std::ostream *os) { *os << c.name; }

class Gaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(Gaps, CutsTheStretchesIntoWindows) {
  const GapCase &c = GetParam();
  std::vector<std::string> args = {"-minperiod", "100"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunResult r = RunQuarnOnFile(args, c.file);
  EXPECT_EQ(r.out, Banner() + c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

const GapCase kCases[] = {
    // Letters 1-12, gap 13-16, letters 17-29: without the gap, window
    // [11 : 20] would hold it.
    {"GapInsideWindow", {"-fasta", "-gaps", "4", "-win", "5", "@"},
     ">r\n" + Letters(12) + Ns(4) + Letters(13) + "\n",
     "Processing sequence 'r'\n" + ShortWindows({{1, 10}, {6, 12}, {17, 26}, {22, 29}})},
    // A full window followed by a gap is the stretch's last window...
    {"GapOnWindowBoundary", {"-fasta", "-gaps", "4", "-win", "5", "@"},
     ">r\n" + Letters(10) + Ns(4) + Letters(10) + "\n",
     "Processing sequence 'r'\n" + ShortWindows({{1, 10}, {15, 24}})},
    // ...but followed by one N fewer than a gap, the N's are letters and it
    // is not.
    {"RunOneShortOfGapAtWindowBoundary", {"-fasta", "-gaps", "4", "-win", "5", "@"},
     ">r\n" + Letters(10) + Ns(3) + Letters(7) + "\n",
     "Processing sequence 'r'\n" + ShortWindows({{1, 10}, {6, 15}, {11, 20}})},
    {"GapsOfMixedCase", {"-fasta", "-gaps", "4", "@"},
     ">r\n" + Letters(6) + "nNnN" + Letters(5) + "NnN" + Letters(3) + "\n",
     "Processing sequence 'r'\n" + ShortWindows({{1, 6}, {11, 21}})},
    {"GapsAtStartAndEndLeaveNoEmptyWindow", {"-fasta", "-gaps", "3", "@"},
     ">r\nNNNNN\n" + Letters(8) + "\nnnnnnn\n",
     "Processing sequence 'r'\n" + ShortWindows({{6, 13}})},
    {"RecordAllGapIsLikeAnEmptyRecord", {"-fasta", "-gaps", "5", "@"},
     ">a\n" + Ns(20) + "\n>b\n" + Letters(4) + "\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 0}}) + "Processing sequence 'b'\n" +
         ShortWindows({{1, 4}})},
    {"RangeAllGap", {"-fasta", "-gaps", "5", "-from", "5", "-to", "12", "@"},
     ">a\n" + Letters(3) + Ns(20) + "\n", "Processing sequence 'a'\n" + ShortWindows({{5, 4}})},
    // Three N's before -from and three after make a gap of six.
    {"FromInsideGap", {"-fasta", "-gaps", "5", "-from", "4", "@"},
     ">r\n" + Ns(6) + Letters(10) + "\n", "Processing sequence 'r'\n" + ShortWindows({{7, 16}})},
    {"FromInsideShortRun", {"-fasta", "-gaps", "5", "-from", "2", "@"},
     ">r\n" + Ns(3) + Letters(10) + "\n", "Processing sequence 'r'\n" + ShortWindows({{2, 13}})},
    {"FromToAcrossGap", {"-fasta", "-gaps", "5", "-from", "6", "-to", "20", "@"},
     ">r\n" + Letters(10) + Ns(5) + Letters(10) + "\n",
     "Processing sequence 'r'\n" + ShortWindows({{6, 10}, {16, 20}})},
    // Two N's before -to, three more after it: a gap of five, so the range
    // ends at letter 10; the next record is still read.
    {"ToCutsRunThatIsAGap", {"-fasta", "-gaps", "5", "-to", "12", "@"},
     ">a\n" + Letters(10) + Ns(5) + Letters(5) + "\n>b\n" + Letters(12) + "\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 10}}) + "Processing sequence 'b'\n" +
         ShortWindows({{1, 12}})},
    {"ToCutsShortRun", {"-fasta", "-gaps", "5", "-to", "12", "@"},
     ">a\n" + Letters(10) + Ns(4) + Letters(5) + "\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 12}})},
    {"ToInsideGap", {"-fasta", "-gaps", "3", "-to", "8", "@"},
     ">a\n" + Letters(6) + Ns(10) + "\n>b\n" + Letters(8) + "\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 6}}) + "Processing sequence 'b'\n" +
         ShortWindows({{1, 8}})},
    {"ToBeyondRecordEndingInGap", {"-fasta", "-gaps", "3", "-to", "20", "@"},
     ">a\n" + Letters(6) + Ns(4) + "\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 6}}) +
         "Warning: TO(=20) is beyond the end of sequence\n"},
    {"PlainFileLineFeedsAreNotLetters", {"-gaps", "4", "@"}, Letters(5) + "\nNN\nNN" + Letters(5) + "\n",
     ShortWindows({{1, 5}, {10, 14}})},
    {"CommandLineWindows", {"-gaps", "3", "-win", "4", "-s", Letters(6) + "NNN" + Letters(9)}, "",
     ShortWindows({{1, 6}, {10, 17}, {14, 18}})},
    {"CommandLineFromInsideGap", {"-gaps", "4", "-from", "3", "-s", Ns(5) + Letters(8)}, "",
     ShortWindows({{6, 13}})},
    {"CommandLineToCutsRunThatIsAGap", {"-gaps", "4", "-to", "10", "-s", Letters(8) + Ns(4) + Letters(4)},
     "", ShortWindows({{1, 8}})},
    {"CommandLineAllGap", {"-gaps", "2", "-s", Ns(4)}, "", ShortWindows({{1, 0}})},
};

INSTANTIATE_TEST_SUITE_P(Table, Gaps, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Listing: a run of T's ends at the letter before a gap and a run of A's
// starts at the letter after it; neither reaches into the gap, and both keep
// the positions of the record. The second record is soft-masked: its first
// stretch starts with a single n (letters, not a gap), so the lower-case
// variant recodes the stretch and its run is listed in lower case.
const char kRecords[] =
    ">r1 runs at a gap\nGACTTTTTTTTTTT\nNNNNNNNN\nAAAAAAAAAAAGTC\n"
    ">r2 soft-masked\nnGACTTTTTTTTTTTTGCAGTC\nnnnnNNNN\nACGT\n";

const char kHeader[] = "   from   ->       to  : \t size\t <per.>\t [exp.]\t\t err-rate \tsequence\n";

std::string Separator() { return " " + std::string(93, '-') + "\n"; }

std::string OneRun(int from, int to, char letter) {
  char head[128];
  std::snprintf(head, sizeof head, "%8d  ->  %8d :   \t %d \t <1> \t [%d.00] \t 0.000 \t\t", from, to,
                to - from + 1, to - from + 1);
  std::string copies;
  for (int i = from; i <= to; ++i) copies += std::string(1, letter) + " ";
  return kHeader + Separator() + head + copies + "\n" + Separator() +
         "RESULTS: There is 1 repeat in the processed sequence\n\n";
}

TEST(GapsListing, RunsOnBothSidesOfAGap) {
  RunResult r = RunQuarnOnFile({"-fasta", "-gaps", "4", "@"}, kRecords);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Banner() + "Processing sequence 'r1 runs at a gap'\n" + Window(1, 14) +
                       OneRun(4, 14, 'T') + Window(23, 36) + OneRun(23, 33, 'A') +
                       "Processing sequence 'r2 soft-masked'\n" + Window(1, 22) +
                       "Warning: symbols n in your sequence has been replaced randomly\n"
                       "by {a,c,g,t}. This might have created artefact repetitions.\n\n" +
                       OneRun(5, 16, 't') + Window(31, 34) +
                       "RESULTS: There are no repeats in the processed sequence\n\n");
}

std::string XmlWindow(int a, int b, const std::string &repeat) {
  return "<window>\n<windowstart>" + std::to_string(a) + "</windowstart>\n<windowend>" +
         std::to_string(b) + "</windowend>\n" + repeat + "<nbofreps>" +
         std::to_string(repeat.empty() ? 0 : 1) + "</nbofreps>\n</window>\n";
}

std::string XmlRun(int start, int end) {
  std::string n = std::to_string(end - start + 1);
  return "\t<repeat>\n\t\t<start>" + std::to_string(start) + "</start>\n\t\t<end>" +
         std::to_string(end) + "</end>\n\t\t<length>" + n + "</length>\n\t\t<period>1</period>\n" +
         "\t\t<exponent>" + n + ".00</exponent>\n\t\t<score>0.000</score>\n\t</repeat>\n";
}

TEST(GapsListing, XmlReportIsWellFormed) {
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-gaps", "4", "-noprint", "-xmloutput", "out.xml", "@"},
                               kRecords, &dir);
  EXPECT_EQ(r.status, 0);
  std::string xml = ReadFile(dir + "/out.xml");
  xml = MaskXmlTime(xml);
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quarn>\n<time>TIME</time>\n"
            "<parameters>\n\t<type-of-input>file in fasta format</type-of-input>\n"
            "\t<err>0</err>\n\t<from>1</from>\n\t<to>-1</to>\n\t<win>-1</win>\n"
            "\t<minsize>1</minsize>\n\t<maxsize>-1</maxsize>\n\t<minperiod>1</minperiod>\n"
            "\t<maxperiod>-1</maxperiod>\n\t<minexponent>1.00</minexponent>\n</parameters>\n"
            "<results>\n<sequence-name>r1 runs at a gap</sequence-name>\n<repetitions>\n" +
                XmlWindow(1, 14, XmlRun(4, 14)) + XmlWindow(23, 36, XmlRun(23, 33)) +
                "</repetitions>\n<sequence-name>r2 soft-masked</sequence-name>\n<repetitions>\n" +
                XmlWindow(1, 22, XmlRun(5, 16)) + XmlWindow(31, 34, "") +
                "</repetitions>\n</results>\n<errorcode>0</errorcode>\n</quarn>\n");
  EXPECT_EQ(std::system(("xmllint --noout " + dir + "/out.xml 2>/dev/null").c_str()), 0);
}

// Independent check. Random records of stretches (tandem runs planted in
// random letters, some soft-masked, now and then a single N) between gaps of
// mixed case: the output of a run with -gaps must equal that of the stretches
// cut out and given as records of their own, with every position shifted by
// where its stretch starts in the record. The bounds that follow from the
// input's size are fixed so that both inputs get the same.
struct Cut {
  std::string gapped;     // FASTA records with gaps
  std::string stretches;  // one record per stretch, named s<k>
  std::vector<int> offsets;  // per stretch: its first letter's 0-based position in its record
};

Cut RandomRecords(std::mt19937 &rng, int gap) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Cut cut;
  for (int record = 0; record < 3; ++record) {
    std::string seq;
    if (pick(0, 1)) seq += std::string(pick(gap, 3 * gap), "Nn"[pick(0, 1)]);
    int stretches = pick(1, 4);
    for (int k = 0; k < stretches; ++k) {
      std::string s;
      int length = pick(100, 400);
      bool masked = pick(0, 3) == 0;
      while (static_cast<int>(s.size()) < length) {
        if (pick(0, 9) == 0) {
          std::string unit;
          for (int i = pick(1, 7); i > 0; --i) unit += "ACGT"[pick(0, 3)];
          for (int i = pick(3, 8) * static_cast<int>(unit.size()); i > 0; --i)
            s += unit[s.size() % unit.size()];
        } else {
          s += "ACGT"[pick(0, 3)];
        }
      }
      // Single N's, 60 letters apart at least, keep every window well below
      // the limit on N's; none is a stretch's first or last letter, where it
      // would join the gap next to it.
      for (size_t at = static_cast<size_t>(pick(1, 59)); at + 1 < s.size();
           at += static_cast<size_t>(pick(60, 200)))
        s[at] = 'N';
      if (masked)
        for (char &ch : s) ch = static_cast<char>(ch + ('a' - 'A'));
      cut.offsets.push_back(static_cast<int>(seq.size()));
      cut.stretches += ">s" + std::to_string(cut.offsets.size() - 1) + "\n" + s + "\n";
      seq += s;
      if (k + 1 < stretches || pick(0, 1)) {
        std::string g;
        for (int i = pick(gap, 3 * gap); i > 0; --i) g += "Nn"[pick(0, 5) == 0];
        seq += g;
      }
    }
    cut.gapped += ">r" + std::to_string(record) + "\n";
    for (size_t i = 0; i < seq.size(); i += 60) cut.gapped += seq.substr(i, 60) + "\n";
  }
  return cut;
}

// The output without its record names, the positions of the stretch records
// shifted by their offsets.
std::string Shifted(const std::string &out, const std::vector<int> &offsets) {
  static const std::regex name("^Processing sequence '(r|s)([0-9]+)'$");
  static const std::regex window(R"(^\* Processing window \[(-?[0-9]+) : (-?[0-9]+)\] \*$)");
  static const std::regex run("^ *(-?[0-9]+)  ->   *(-?[0-9]+) :(.*)$");
  std::string result;
  int offset = 0;
  size_t begin = 0;
  while (begin < out.size()) {
    size_t end = out.find('\n', begin);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(begin, end - begin);
    begin = end + 1;
    std::smatch m;
    if (std::regex_match(line, m, name)) {
      offset = m[1] == "s" ? offsets[std::stoul(m[2])] : 0;
      continue;
    }
    char text[128];
    if (std::regex_match(line, m, window)) {
      std::snprintf(text, sizeof text, "* Processing window [%d : %d] *", std::stoi(m[1]) + offset,
                    std::stoi(m[2]) + offset);
      line = text;
    } else if (std::regex_match(line, m, run)) {
      std::snprintf(text, sizeof text, "%8d  ->  %8d :", std::stoi(m[1]) + offset,
                    std::stoi(m[2]) + offset);
      line = text + m[3].str();
    }
    result += line + "\n";
  }
  return result;
}

TEST(GapsReference, EachStretchIsSearchedAsItsOwnRecord) {
  std::mt19937 rng(20240917);
  const std::vector<std::vector<std::string>> settings = {
      {"-res", "2", "-win", "60"}, {"-res", "2"}, {"-win", "60"}, {}};
  for (int trial = 0; trial < 3; ++trial) {
    int gap = 5 + 10 * trial;
    Cut cut = RandomRecords(rng, gap);
    for (const auto &setting : settings) {
      std::vector<std::string> args = {"-fasta", "-maxperiod", "40", "-maxsize", "100000"};
      args.insert(args.end(), setting.begin(), setting.end());
      args.push_back("@");
      RunResult reference = RunQuarnOnFile(args, cut.stretches);
      args.insert(args.begin(), {"-gaps", std::to_string(gap)});
      RunResult gapped = RunQuarnOnFile(args, cut.gapped);
      std::string label = "trial " + std::to_string(trial) + " with";
      for (const std::string &a : setting) label += " " + a;
      ASSERT_EQ(reference.status, 0) << label << reference.err;
      EXPECT_EQ(gapped.status, 0) << label;
      EXPECT_EQ(gapped.err, reference.err) << label;
      EXPECT_NE(reference.out.find(" :   \t"), std::string::npos) << label << ": nothing listed";
      EXPECT_EQ(Shifted(gapped.out, cut.offsets), Shifted(reference.out, cut.offsets)) << label;
    }
  }
}

}  // namespace
