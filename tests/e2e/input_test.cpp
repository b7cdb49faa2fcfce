// Windows and FASTA records end to end. Every window here is too short for
// the period bounds, so what is checked is the framing alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_quarn.h"
#include "support/window_text.h"

namespace {

// Runs the program once per table row and compares everything it writes with text assembled from
// window bounds, so a row states only its arguments, its input and the windows it expects. The
// rows form a static table that the suite instantiation at the end feeds to one parameterized
// test, where each becomes a separately named case. A new case therefore needs only a new row,
// with the banner left out of its expected output because the test body puts it in front.
struct InputCase {
  const char *name;
  std::vector<std::string> args;  // "@" stands for the path of a file holding `file`
  std::string file;
  std::string out;  // after the banner
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failure then shows the row's name instead of a dump of its bytes.
void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

class Input : public ::testing::TestWithParam<InputCase> {};

TEST_P(Input, FramesTheWindows) {
  const InputCase &c = GetParam();
  RunResult r = RunQuarnOnFile(c.args, c.file);
  // The whole output is compared, so an extra, missing or reordered window fails. Warnings about
  // FROM, TO or a missing sequence are part of this text: they belong to standard output here, and
  // the run still ends with status 0.
  EXPECT_EQ(r.out, Banner() + c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Windows span twice -win and advance by -win, both ends inclusive. With -win 5, 25 letters end
// exactly at {16, 25}; a 26th adds the shorter {21, 26}. With -from 4 -to 20 -win 4, starts run 4,
// 8, 12, 16 and the last window is cut at 20. An empty record still gives one window, {1, 0}, its
// end one below its start.
const InputCase kCases[] = {
    {"CommandLineWindows", {"-win", "5", "-minperiod", "6", "-s", Letters(25)}, "",
     ShortWindows({{1, 10}, {6, 15}, {11, 20}, {16, 25}})},
    {"CommandLineOneMoreLetter", {"-win", "5", "-minperiod", "6", "-s", Letters(26)}, "",
     ShortWindows({{1, 10}, {6, 15}, {11, 20}, {16, 25}, {21, 26}})},
    {"CommandLineFromTo", {"-from", "4", "-to", "20", "-win", "4", "-minperiod", "5", "-s", Letters(30)},
     "", ShortWindows({{4, 11}, {8, 15}, {12, 19}, {16, 20}})},
    {"FileLinesAreNotLetters", {"-win", "5", "-minperiod", "6", "@"},
     "ACGTACG\nTACGTAC\nGTACGT\n", ShortWindows({{1, 10}, {6, 15}, {11, 20}})},
    {"FileFromTo", {"-from", "3", "-to", "12", "-minperiod", "6", "@"}, Letters(30) + "\n",
     ShortWindows({{3, 12}})},
    {"FileShorterThanFrom", {"-from", "12", "@"}, "ACGT\nACGT\nAC\n",
     "Warning: The sequence is shorter than FROM parameter (12)\n\n"},
    {"NonLastWindowsTooShort", {"-minperiod", "10", "-win", "8", "@"}, Letters(40),
     ShortWindows({{1, 16}, {9, 24}, {17, 32}, {25, 40}})},
    {"FastaRecordsRestartTheirPositions", {"-fasta", "-from", "2", "-minperiod", "5", "@"},
     ">one\nACGTAC\nGTA\n> two  \nACGT\n",
     "Processing sequence 'one'\n" + ShortWindows({{2, 9}}) + "Processing sequence 'two  '\n" +
         ShortWindows({{2, 4}})},
    {"FastaRecordOfExactlyTwoWindows", {"-fasta", "-win", "4", "-minperiod", "5", "@"},
     ">r\nACGTACGT\n", "Processing sequence 'r'\n" + ShortWindows({{1, 8}})},
    {"FastaEmptyRecord", {"-fasta", "-minperiod", "5", "@"}, ">empty\n>next\nACG\n",
     "Processing sequence 'empty'\n" + ShortWindows({{1, 0}}) + "Processing sequence 'next'\n" +
         ShortWindows({{1, 3}})},
    {"FastaNameLineAtEndOfFile", {"-fasta", "-minperiod", "5", "@"}, ">a\nACGT\n>last",
     "Processing sequence 'a'\n" + ShortWindows({{1, 4}}) +
         "Processing sequence 'last'\nWarning: unexpected end-of-file after sequence name\n"},
    {"FastaLongNameCut", {"-fasta", "-minperiod", "5", "@"},
     ">" + std::string(80, 'x') + std::string(20, 'y') + "\nACGT\n",
     "Processing sequence '" + std::string(80, 'x') + "'\n" + ShortWindows({{1, 4}})},
    // The character read after the last letter taken is already the next
    // record's '>': the next record must still be processed.
    {"FastaToAtRecordEnd", {"-fasta", "-to", "6", "-minperiod", "5", "@"},
     ">a\nACGTAC\n>b\nACGTACGT\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 6}}) + "Processing sequence 'b'\n" +
         ShortWindows({{1, 6}})},
    {"FastaToBeyondRecord", {"-fasta", "-to", "7", "-minperiod", "5", "@"},
     ">a\nACGT\n>b\nACGTACGTAC\n",
     "Processing sequence 'a'\n" + ShortWindows({{1, 4}}) +
         "Warning: TO(=7) is beyond the end of sequence\n" + "Processing sequence 'b'\n" +
         ShortWindows({{1, 7}})},
    {"FastaRecordShorterThanFrom", {"-fasta", "-from", "4", "-minperiod", "5", "@"},
     ">a\nAC\n>b\nACGTAC\n",
     "Processing sequence 'a'\nWarning: The sequence is shorter than FROM parameter (4)\n\n"
     "Processing sequence 'b'\n" +
         ShortWindows({{4, 6}})},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Input, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
