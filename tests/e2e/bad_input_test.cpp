// Bad command lines and files end to end: values at and beyond the edges of
// every option, outputs that name the input or one another, input text that
// is no XML, and broken sequence files. Each run ends with its message and
// status, never harms its input, creates exactly the files it is asked to,
// and leaves an XML report that a parser accepts.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

const char kTooShort[] = "Processed sequence is too short\n\n";
const char kNoRepeats[] = "RESULTS: There are no repeats in the processed sequence\n\n";
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

std::string Window(int a, int b) {
  return "\n* Processing window [" + std::to_string(a) + " : " + std::to_string(b) + "] *\n\n";
}

std::string Written(const std::string &xml) {
  return "results in xml format are written in file " + xml + "\n";
}

std::string Clash(const std::string &output) {
  return "Error: output file '" + output + "' is the input file\n";
}

std::string Twice(const std::string &output, const std::string &earlier) {
  return "Error: output file '" + output + "' is also written as '" + earlier + "'\n";
}

const char kTrgtName[] =
    "Error: -o trgt: the sequence name 'a-b' holds ':' or '-', which split the region strings of "
    "this format (-skipnames leaves such sequences out)\n";
const char kNotWritten[] = "Error: the output could not be written completely\n";

std::string Range(const std::string &option, const std::string &value) {
  return "Error: Argument " + option + " (=" + value + ") must be greater or equal to 1!\n";
}

struct BadCase {
  const char *name;
  std::vector<std::string> args;  // run in a fresh directory holding in.fa
  std::string file;               // the contents of in.fa
  std::string out;                // standard output after the banner
  std::string err;
  int status;
  std::set<std::string> created = {};  // the files the run leaves besides those made by `setup`
  std::string xml = "";                // the report to parse, when one is written
  std::string xmlHas = "";             // a piece the report holds
  std::string setup = "";              // shell commands run in the directory first
  unsigned long fileSizeLimit = 0;     // bytes a file written may hold (0: no limit)
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

std::set<std::string> Listing(const std::string &dir) {
  std::set<std::string> names;
  DIR *d = opendir(dir.c_str());
  while (dirent *e = readdir(d)) names.insert(e->d_name);
  closedir(d);
  return names;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, EndsCleanlyAndLeavesTheInputAlone) {
  const BadCase &c = GetParam();
  std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", c.file);
  if (!c.setup.empty()) {
    ASSERT_EQ(std::system(("cd " + dir + " && " + c.setup).c_str()), 0);
  }
  std::set<std::string> before = Listing(dir);
  RunResult r = c.fileSizeLimit > 0 ? RunQuarnLimited(c.args, dir, RLIMIT_FSIZE, c.fileSizeLimit)
                                     : RunQuarn(c.args, dir);
  EXPECT_EQ(r.out, Banner() + c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(ReadFile(dir + "/in.fa"), c.file);
  std::set<std::string> created;
  for (const std::string &name : Listing(dir))
    if (before.count(name) == 0) created.insert(name);
  EXPECT_EQ(created, c.created);
  if (!c.xml.empty()) {
    std::string xml = ReadFile(dir + "/" + c.xml);
    std::string cmd = "xmllint --noout " + dir + "/" + c.xml + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << xml;
    EXPECT_NE(xml.find("<errorcode>" + std::to_string(c.status) + "</errorcode>\n</quarn>\n"),
              std::string::npos);
    EXPECT_NE(xml.find(c.xmlHas), std::string::npos) << xml;
  }
}

const std::string kTwelve = "ACGTACGTAAAA";
const std::string kName79 = std::string(79, 'x');
const std::string kFiveArrays =
    ">r\nACACACACACACGTTGTTGTTGTTGTTAGCAAGCAAGCAAGCAAGCTATATATATATATATGGCAGGCAGGCAGGCA\n";

const BadCase kCases[] = {
    // Doubled period bounds beyond the range of an int.
    {"MinPeriodWhoseDoubleOverflows", {"-minperiod", "1073741824", "-s", kTwelve}, "",
     Window(1, 12) + kTooShort, "", 0},
    {"MinPeriodAtIntMaxApproximate", {"-res", "1", "-minperiod", "2147483647", "-s", kTwelve}, "",
     Window(1, 12) + kTooShort, "", 0},
    {"MinPeriodWhoseDoubleOverflowsFasta", {"-fasta", "-minperiod", "1073741824", "in.fa"},
     ">r\n" + kTwelve + "\n", "Processing sequence 'r'\n" + Window(1, 12) + kTooShort, "", 0},
    {"WindowAtIntMax", {"-win", "2147483647", "-minperiod", "7", "-s", kTwelve}, "",
     Window(1, 12) + kTooShort, "", 0},
    {"WindowAtIntMaxFile", {"-win", "2147483647", "-minperiod", "7", "in.fa"}, kTwelve + "\n",
     Window(1, 12) + kTooShort, "", 0},
    // Integer values beyond the range of an int saturate, they do not wrap.
    {"FromBeyondIntSaturates", {"-from", "4294967297", "-s", "ACGT"}, "", "",
     "Error: FROM(=2147483647) is too big!\n", 6},
    {"FromJustBeyondInt", {"-from", "2147483648", "-s", "ACGT"}, "", "",
     "Error: FROM(=2147483647) is too big!\n", 6},
    {"NegativeBeyondInt", {"-minsize", "-99999999999", "-s", "ACGT"}, "", "",
     Range("-minsize", "-2147483648"), 8},
    {"WindowBeyondIntIsOneWindow", {"-win", "4294967297", "-minperiod", "13", "-s", kTwelve + kTwelve + "A"},
     "", Window(1, 25) + kTooShort, "", 0},
    {"MinPeriodBeyondIntDoesNotWrap", {"-minperiod", "4294967298", "-s", "ACGTAC"}, "",
     Window(1, 6) + kTooShort, "", 0},
    {"MaxPeriodBeyondIntIsLowered", {"-maxperiod", "4294967297", "-minperiod", "2", "-minsize", "100",
      "-s", "ACGTACGT"}, "", Window(1, 8) + kNoRepeats, "", 0},
    {"MaxPeriodBeyondIntBelowMinPeriod", {"-maxperiod", "99999999999", "-minperiod", "7", "-s", kTwelve},
     "", "", "Error: Maximal period must be greater or equal to the minimal period! \n", 4},
    {"ToBeyondInt", {"-to", "4294967297", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     "Warning: TO(=2147483647) exceeds sequence length\n" + Window(1, 8) + kTooShort, "", 0},
    {"ResolutionBeyondInt", {"-res", "4294967297", "-s", "ACGTACGT"}, "", "",
     "Error: number of errors (=2147483647) is too big with respect to the sequence length\n", 71},
    {"MaxSizeBeyondLong", {"-maxsize", "999999999999999999999999", "-minsize", "5", "-minperiod", "5",
      "-s", "ACGTACGT"}, "", Window(1, 8) + kTooShort, "", 0},
    {"ToEqualToFrom", {"-from", "5", "-to", "5", "-s", "ACGTACGT"}, "", Window(5, 5) + kTooShort, "", 0},
    {"EmptyValue", {"-maxsize", "", "-s", "ACGT"}, "", "", Range("-maxsize", "0"), 8},
    // The exponent.
    {"ExponentNaN", {"-exp", "nan", "-s", "ACGT"}, "", "",
     "Error: Argument -exp (=nan) must be greater than 1.0!\n", 9},
    {"ExponentNegativeNaN", {"-exp", "-nan", "-s", "ACGT"}, "", "",
     "Error: Argument -exp (=-nan) must be greater than 1.0!\n", 9},
    {"ExponentNegative", {"-exp", "-3", "-s", "ACGT"}, "", "",
     "Error: Argument -exp (=-3.000000) must be greater than 1.0!\n", 9},
    {"ExponentJustAboveOne", {"-exp", "1.0000001", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     Window(1, 8) + kTooShort, "", 0},
    {"ExponentInfinityListsNothing", {"-xmloutput", "o.xml", "-exp", "inf", "-s", "ACGTACGT"}, "",
     Written("o.xml"), "", 0, {"o.xml"}, "o.xml", "<minexponent>inf</minexponent>\n"},
    // Outputs that are the input file, under any spelling.
    {"XmlOutputIsTheInput", {"-fasta", "-xmloutput", "in.fa", "in.fa"}, ">r\nACGT\n", "",
     Clash("in.fa"), 24},
    {"FilterIsTheInputWithDot", {"-fasta", "-filter", "./in.fa", "in.fa"}, ">r\nACGT\n", "",
     Clash("./in.fa"), 24},
    {"XmlOutputIsTheInputThroughParent", {"-xmloutput", "d/../in.fa", "in.fa"}, "ACGT\n", "",
     Clash("d/../in.fa"), 24, {}, "", "", "mkdir d"},
    {"XmlOutputIsTheInputThroughLink", {"-xmloutput", "link.fa", "in.fa"}, "ACGT\n", "",
     Clash("link.fa"), 24, {}, "", "", "ln -s in.fa link.fa"},
    {"InputThroughLink", {"-filter", "in.fa", "link.fa"}, "ACGT\n", "", Clash("in.fa"), 24, {}, "", "",
     "ln -s in.fa link.fa"},
    {"FilterIsTheInputByHardLink", {"-filter", "hard.fa", "in.fa"}, "ACGT\n", "", Clash("hard.fa"), 24,
     {}, "", "", "ln in.fa hard.fa"},
    // The check walks past every option of the program, under each of its names.
    {"OutputIsTheInputAfterEveryOption", {"-v", "-vv", "-vvv", "-noprint", "-allowsmall", "-nooverlap", "-skipnames", "-quiet", "-from", "1",
      "-to", "9", "-w", "5", "-win", "5", "-window", "5", "-err", "1", "-res", "1", "-resolution", "1",
      "-minp", "1", "-minperiod", "1", "-maxp", "9", "-maxperiod", "9", "-minsize", "1", "-maxsize", "9",
      "-exp", "2", "-gaps", "100", "-t", "2", "-threads", "2", "-o", "bed=b.bed", "-xmloutput", "o.xml", "-fasta", "-filter", "in.fa", "in.fa"}, ">r\nACGT\n", "",
     Clash("in.fa"), 24},
    {"BedOutputIsTheInput", {"-fasta", "-o", "bed=./in.fa", "in.fa"}, ">r\nACGT\n", "",
     Clash("./in.fa"), 24},
    {"BedAndXmlOutputOnOneFile", {"-xmloutput", "same.out", "-o", "gff3=same.out", "-s", "ACGT"}, "",
     "", Twice("same.out", "same.out"), 24},
    {"ReplacedXmlOutputWasTheInput", {"-xmloutput", "in.fa", "-xmloutput", "o.xml", "in.fa"}, "ACGT\n",
     "", Clash("in.fa"), 24},
    // The walk stops at the refused value, but the output before it is created.
    {"OutputIsTheInputBeforeBadValue", {"-xmloutput", "in.fa", "-res", "0", "in.fa"}, "ACGT\n", "",
     Clash("in.fa"), 24},
    // The walk stops where the first output cannot be created; the rest is never reached.
    {"OutputInMissingDirectoryComesFirst", {"-xmloutput", "nodir/o.xml", "-filter", "in.fa", "in.fa"},
     "ACGT\n", "", "Error: cannot open xml output file\n", 2},
    // Two streams on one file.
    {"XmlOutputAndFilterOnOneFile", {"-res", "2", "-fasta", "-xmloutput", "same.out", "-filter",
      "same.out", "in.fa"}, ">r\nACGTACGT\n", "", Twice("same.out", "same.out"), 24},
    {"XmlOutputAndFilterOtherSpelling", {"-xmloutput", "a.xml", "-filter", "./a.xml", "-s", "ACGT"}, "",
     "", Twice("./a.xml", "a.xml"), 24},
    {"XmlOutputAndFilterThroughDanglingLink", {"-xmloutput", "dangling", "-filter", "target", "-s",
      "ACGT"}, "", "", Twice("target", "dangling"), 24, {}, "", "", "ln -s target dangling"},
    {"RepeatedXmlOutputIsOneStream", {"-xmloutput", "o.xml", "-xmloutput", "o.xml", "-minperiod", "5",
      "-s", "ACGTACGT"}, "", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml"},
    {"ReplacedXmlOutputMayBeTheFilter", {"-xmloutput", "j", "-filter", "j", "-xmloutput", "o.xml",
      "-minperiod", "5", "-s", "ACGTACGT"}, "", kTooShort + Written("o.xml"), "", 0, {"j", "o.xml"},
     "o.xml"},
    {"EmptyOutputPathCannotBeCreated", {"-xmloutput", "", "-filter", "", "-s", "ACGT"}, "", "",
     "Error: cannot open xml output file\n", 2},
    {"DevicesMayBeShared", {"-xmloutput", "/dev/null", "-filter", "/dev/null", "-minperiod", "5", "-s",
      "ACGTACGT"}, "", kTooShort + Written("/dev/null"), "", 0},
    {"UnknownOptionBeforeClash", {"-xmloutput", "a", "-foo", "-filter", "a", "x"}, "", "",
     "Error: unrecognized option : -foo.\nUsage: quarn [ options ] { sequencefile | -s sequence }\n"
     "Try quarn -help\n", 1, {"a"}},
    // Input text that is no XML.
    {"ControlByteInSequence", {"-xmloutput", "o.xml", "-s", "ACGT\x01" "ACGT"}, "",
     "Error: input sequence has incorrect symbol \x01 at position 5\n" + Written("o.xml"), "", 16,
     {"o.xml"}, "o.xml", "<input-sequence>\n\tACGT" + R + "ACGT\n"},
    {"InvalidByteInSequence", {"-xmloutput", "o.xml", "-s", "AC\xFFGT"}, "",
     "Error: input sequence has incorrect symbol \xFF at position 3\n" + Written("o.xml"), "", 16,
     {"o.xml"}, "o.xml", "<input-sequence>\n\tAC" + R + "GT\n"},
    {"NameOfOneContinuationByte", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">\x82\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>" + R + "</sequence-name>\n"},
    {"NameCutInsideCharacterXml", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">" + kName79 + "\xC3\xA9tail\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>" + kName79 + R + "</sequence-name>\n"},
    {"NameCutInsideCharacterText", {"-fasta", "-minperiod", "5", "in.fa"},
     ">" + kName79 + "\xC3\xA9tail\nACGT\n",
     "Processing sequence '" + kName79 + "\xC3'\n" + Window(1, 4) + kTooShort, "", 0},
    {"CarriageReturnInNameKept", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">r\r\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>r\r</sequence-name>\n"},
    // Broken sequence files and outputs that cannot be written.
    {"MissingFileRegisteredInXml", {"-xmloutput", "o.xml", "none.fa"}, "", "error 3 is registered in xml file o.xml\n",
     "Error: Cannot open file 'none.fa'!\n", 3, {"o.xml"}, "o.xml"},
    {"IncorrectLetter", {"-s", "ACGTXACGT"}, "",
     Window(1, 9) + "Error: input sequence has incorrect symbol X at position 5\n", "", 16},
    {"CarriageReturnIsNoLetter", {"in.fa"}, "ACGTACGT\r\n",
     Window(1, 9) + "Error: input sequence has incorrect symbol \r at position 9\n", "", 16},
    {"ZeroByteInFile", {"in.fa"}, std::string("ACGT\0ACGT\n", 10),
     Window(1, 9) + "Error: input sequence has special zero symbol at position 5\n", "", 247},
    {"TooManyN", {"-s", "ACGTNNACGT"}, "", Window(1, 10), "Error: Too many N's in the window\n", 17},
    // An end in the writer of a run with several threads (the -o outputs of
    // a finished sequence) closes the report where one thread closes it.
    {"CatalogNameClosesTheReport", {"-fasta", "-minperiod", "5", "-xmloutput", "o.xml", "-o",
      "trgt=t.bed", "in.fa"}, ">a-b\nACGT\n", kTooShort + Written("o.xml"), kTrgtName, 26, {"o.xml"},
     "o.xml", "</window>\n</repetitions>\n</results>\n<errorcode>26</errorcode>\n"},
    {"CatalogNameClosesTheReportTwoThreads", {"-t", "2", "-fasta", "-minperiod", "5", "-xmloutput",
      "o.xml", "-o", "trgt=t.bed", "in.fa"}, ">a-b\nACGT\n", kTooShort + Written("o.xml"), kTrgtName, 26,
     {"o.xml"}, "o.xml", "</window>\n</repetitions>\n</results>\n<errorcode>26</errorcode>\n"},
    // A file that reaches the system's limit on file sizes is an output that
    // could not be written: the report holds what fitted (its first 1000 of
    // some 2000 bytes), the -o output is removed.
    {"FileSizeLimit", {"-fasta", "-xmloutput", "o.xml", "-o", "bed=b.bed", "in.fa"}, kFiveArrays,
     Written("o.xml"), kNotWritten, 74, {"o.xml"}, "", "", "", 1000},
    {"FileSizeLimitTwoThreads", {"-t", "2", "-fasta", "-xmloutput", "o.xml", "-o", "bed=b.bed", "in.fa"},
     kFiveArrays, Written("o.xml"), kNotWritten, 74, {"o.xml"}, "", "", "", 1000},
    {"XmlOutputToFullDevice", {"-xmloutput", "/dev/full", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     kTooShort + Written("/dev/full"), "Error: the output could not be written completely\n", 74},
};

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
