// Bad command lines and files end to end: values at and beyond the edges of
// every option, outputs that name the input or one another, input text that
// is no XML, and broken sequence files. Each run ends with its message and
// status, never harms its input, creates exactly the files it is asked to,
// and leaves an XML report that a parser accepts.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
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

std::string NotANumber(const std::string &option, const std::string &value) {
  return "Error: Argument " + option + " (='" + value + "') is not a number!\n";
}

// The message on a byte that is no letter: the byte as shown, its position,
// the sequence, and the likely cause.
std::string BadSymbol(const std::string &symbol, int at, const std::string &of,
                      const std::string &hint) {
  return "Error: input sequence has incorrect symbol " + symbol + " at position " +
         std::to_string(at) + " of " + of + "\n       " + hint + "\n";
}
const char kOnlyDna[] = "Only the letters A, C, G, T and N are read, in either case.";
const char kUseFasta[] = "FASTA input? Use -fasta.";

const char kUsage[] =
    "Usage: quarn [ options ] { sequencefile | -s sequence }\nTry quarn -help\n";
std::string Unknown(const std::string &option, const std::string &hint) {
  return "Error: unrecognized option : " + option + ".\n       " + hint + "\n" + kUsage;
}
const char kFileLast[] = "The sequence file must be the last argument, after the options.";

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
  bool stdinIsInput = false;           // standard input is redirected from in.fa
  std::vector<int> closed = {};        // standard descriptors closed at start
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
  RunResult r = RunQuarnWithStreams(c.args, dir, c.stdinIsInput ? dir + "/in.fa" : "", c.closed,
                                    c.fileSizeLimit);
  bool stdoutClosed = std::count(c.closed.begin(), c.closed.end(), 1) > 0;
  EXPECT_EQ(r.out, stdoutClosed ? "" : Banner() + c.out);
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
// Windows of 10 letters every 5: the zero byte at 12 is in the second.
const std::string kZeroFasta = std::string(">r\nACGTACGTAAC") + '\0' + "GTACGTACGTACGTAACCGT\n>s\nACGT\n";
const std::string kZeroWindowEnd =
    "<windowstart>6</windowstart>\n<windowend>15</windowend>\n</window>\n</repetitions>\n</results>\n";
const std::string kZeroInFile = BadSymbol("\\0", 5, "file 'in.fa'", kOnlyDna);
const std::string kZeroInFasta = BadSymbol("\\0", 12, "sequence 'r'", kOnlyDna);
const std::string kBadX = BadSymbol("X", 5, "the -s sequence", kOnlyDna);
const std::string kName79 = std::string(79, 'x');
const std::string kFiveArrays =
    ">r\nACACACACACACGTTGTTGTTGTTGTTAGCAAGCAAGCAAGCAAGCTATATATATATATATGGCAGGCAGGCAGGCA\n";

// Two records, the second of three windows with a bad letter in the last.
const std::string kLaterFile = ">a\nACGT\n>b x\nACGTACGTACGTXACG\n";
const std::string kLaterBad = BadSymbol("X", 13, "sequence 'b'", kOnlyDna);
const std::string kLaterOut = "Processing sequence 'a'\n" + Window(1, 4) + kNoRepeats +
                              "Processing sequence 'b x'\n" + Window(1, 8) + kNoRepeats +
                              Window(5, 12) + kNoRepeats + Window(9, 16) + kLaterBad;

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
    {"EmptyValue", {"-maxsize", "", "-s", "ACGT"}, "", "", NotANumber("-maxsize", ""), 8},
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
    // ... and the file standard input is redirected from.
    {"XmlOutputIsStandardInput", {"-fasta", "-xmloutput", "in.fa", "-"}, ">r\nACGT\n", "", Clash("in.fa"),
     24, {}, "", "", "", true},
    {"FilterIsStandardInputThroughLink", {"-filter", "link.fa", "-"}, "ACGT\n", "", Clash("link.fa"), 24,
     {}, "", "", "ln -s in.fa link.fa", true},
    {"BedOutputIsStandardInputByHardLink", {"-fasta", "-o", "bed=hard.fa", "-"}, ">r\nACGT\n", "",
     Clash("hard.fa"), 24, {}, "", "", "ln in.fa hard.fa", true},
    {"FileNamedDashIsNotStandardInput", {"-xmloutput", "./-", "-minperiod", "5", "-"}, "ACGTACGT\n",
     kTooShort + Written("./-"), "", 0, {}, "-", "", "touch ./-", true},
    // The walk stops at the refused value, but the output before it is created.
    {"OutputIsTheInputBeforeBadValue", {"-xmloutput", "in.fa", "-res", "-1", "in.fa"}, "ACGT\n", "",
     Clash("in.fa"), 24},
    // The walk stops where the first output cannot be created; the rest is never reached.
    {"OutputInMissingDirectoryComesFirst", {"-xmloutput", "nodir/o.xml", "-filter", "in.fa", "in.fa"},
     "ACGT\n", "", "Error: cannot open xml output file 'nodir/o.xml': No such file or directory\n", 2},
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
     "Error: cannot open xml output file '': No such file or directory\n", 2},
    {"DevicesMayBeShared", {"-xmloutput", "/dev/null", "-filter", "/dev/null", "-minperiod", "5", "-s",
      "ACGTACGT"}, "", kTooShort + Written("/dev/null"), "", 0},
    {"UnknownOptionBeforeClash", {"-xmloutput", "a", "-foo", "-filter", "a", "x"}, "", "",
     "Error: unrecognized option : -foo.\nUsage: quarn [ options ] { sequencefile | -s sequence }\n"
     "Try quarn -help\n", 1, {"a"}},
    // Input text that is no XML; the messages show such bytes escaped.
    {"ControlByteInSequence", {"-xmloutput", "o.xml", "-s", "ACGT\x01" "ACGT"}, "",
     BadSymbol("\\x01", 5, "the -s sequence", kOnlyDna) + Written("o.xml"),
     BadSymbol("\\x01", 5, "the -s sequence", kOnlyDna), 16, {"o.xml"}, "o.xml",
     "<input-sequence>\n\tACGT" + R + "ACGT\n"},
    {"InvalidByteInSequence", {"-xmloutput", "o.xml", "-s", "AC\xFFGT"}, "",
     BadSymbol("\\xff", 3, "the -s sequence", kOnlyDna) + Written("o.xml"),
     BadSymbol("\\xff", 3, "the -s sequence", kOnlyDna), 16, {"o.xml"}, "o.xml",
     "<input-sequence>\n\tAC" + R + "GT\n"},
    {"NameOfOneContinuationByte", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">\x82\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>" + R + "</sequence-name>\n"},
    {"NameCutInsideCharacterXml", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">" + kName79 + "\xC3\xA9tail\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>" + kName79 + R + "</sequence-name>\n"},
    {"NameCutInsideCharacterText", {"-fasta", "-minperiod", "5", "in.fa"},
     ">" + kName79 + "\xC3\xA9tail\nACGT\n",
     "Processing sequence '" + kName79 + "\xC3'\n" + Window(1, 4) + kTooShort, "", 0},
    // A carriage return before a line feed ends the line with it; any other
    // one is a byte of its line.
    {"CarriageReturnBeforeLineFeedEndsTheName", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5",
      "in.fa"}, ">r\r\nACGT\r\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>r</sequence-name>\n"},
    {"LoneCarriageReturnInNameKept", {"-fasta", "-xmloutput", "o.xml", "-minperiod", "5", "in.fa"},
     ">r\rs\r\r\nACGT\n", kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml",
     "<sequence-name>r\rs\r</sequence-name>\n"},
    {"CarriageReturnLineEndsInPlainFile", {"-minperiod", "5", "in.fa"}, "ACGT\r\nAC\r\n\r\nGT\r\n",
     Window(1, 8) + kTooShort, "", 0},
    {"LoneCarriageReturnIsNoLetter", {"in.fa"}, "ACGT\rACGT\r\n",
     Window(1, 9) +
         BadSymbol("\\r", 5, "file 'in.fa'", "A carriage return is read only before a line feed (CR LF)."),
     BadSymbol("\\r", 5, "file 'in.fa'", "A carriage return is read only before a line feed (CR LF)."),
     16},
    // Broken sequence files and outputs that cannot be written.
    {"MissingFileRegisteredInXml", {"-xmloutput", "o.xml", "none.fa"}, "", "error 3 is registered in xml file o.xml\n",
     "Error: Cannot open file 'none.fa': No such file or directory\n", 3, {"o.xml"}, "o.xml"},
    {"InputIsADirectory", {"-fasta", "d"}, "", "", "Error: Cannot open file 'd': Is a directory\n", 3,
     {}, "", "", "mkdir d"},
    // A message on standard output is also written to standard error, which
    // is no terminal here.
    {"IncorrectLetter", {"-s", "ACGTXACGT"}, "",
     Window(1, 9) + BadSymbol("X", 5, "the -s sequence", kOnlyDna),
     BadSymbol("X", 5, "the -s sequence", kOnlyDna), 16},
    // A zero byte is a byte like any other that is no letter, on any number of
    // threads; in a FASTA file of several windows, the windows after the one
    // that holds it are never searched.
    {"ZeroByteInFile", {"in.fa"}, std::string("ACGT\0ACGT\n", 10), Window(1, 9) + kZeroInFile,
     kZeroInFile, 16},
    {"ZeroByteInFileTwoThreads", {"-t", "2", "in.fa"}, std::string("ACGT\0ACGT\n", 10),
     Window(1, 9) + kZeroInFile, kZeroInFile, 16},
    {"ZeroByteInFastaWindowsXml", {"-fasta", "-win", "5", "-xmloutput", "o.xml", "in.fa"}, kZeroFasta,
     kZeroInFasta + Written("o.xml"), kZeroInFasta, 16, {"o.xml"}, "o.xml", kZeroWindowEnd},
    {"ZeroByteInFastaWindowsXmlTwoThreads", {"-t", "2", "-fasta", "-win", "5", "-xmloutput", "o.xml",
      "in.fa"}, kZeroFasta, kZeroInFasta + Written("o.xml"), kZeroInFasta, 16, {"o.xml"}, "o.xml",
     kZeroWindowEnd},
    {"TooManyN", {"-s", "ACGTNNACGT"}, "", Window(1, 10),
     "Error: Too many N's in the window [1 : 10] of the -s sequence (more than 5 %)\n"
     "       -gaps n searches between runs of n or more N's (-gaps 1: between any N's).\n", 17},
    // The likely cause of a bad letter.
    {"FastaWithoutOption", {"in.fa"}, ">r\nACGT\n", Window(1, 6) + BadSymbol(">", 1, "file 'in.fa'", kUseFasta),
     BadSymbol(">", 1, "file 'in.fa'", kUseFasta), 16},
    {"FastqWithoutOption", {"in.fa"}, "@r\nACGT\n+\nIIII\n",
     Window(1, 11) + BadSymbol("@", 1, "file 'in.fa'", "FASTQ input? Convert it to FASTA and use -fasta."),
     BadSymbol("@", 1, "file 'in.fa'", "FASTQ input? Convert it to FASTA and use -fasta."), 16},
    {"FastqWithFasta", {"-fasta", "in.fa"}, "@r\nACGT\n+\nIIII\n", "",
     "Error: fasta file must start with '>'\n       FASTQ input? Convert it to FASTA.\n", 15},
    {"Protein", {"-fasta", "in.fa"}, ">p1 kinase\nMKVLAAGIVGLLLAEQ\n",
     "Processing sequence 'p1 kinase'\n" + Window(1, 16) +
         BadSymbol("M", 1, "sequence 'p1'", "Protein input? Only DNA is searched (A, C, G, T and N)."),
     BadSymbol("M", 1, "sequence 'p1'", "Protein input? Only DNA is searched (A, C, G, T and N)."), 16},
    {"StrayLetterInDnaIsNoProtein", {"-fasta", "in.fa"}, ">r\nACGTEACGT\n",
     "Processing sequence 'r'\n" + Window(1, 9) + BadSymbol("E", 5, "sequence 'r'", kOnlyDna),
     BadSymbol("E", 5, "sequence 'r'", kOnlyDna), 16},
    {"BlankInSequence", {"in.fa"}, "ACGT ACGT\n", Window(1, 9) + BadSymbol("' '", 5, "file 'in.fa'", kOnlyDna),
     BadSymbol("' '", 5, "file 'in.fa'", kOnlyDna), 16},
    {"RecordWithoutName", {"-fasta", "-minsize", "100", "in.fa"}, ">a\nACGT\n> \nACXT\n",
     "Processing sequence 'a'\n" + Window(1, 4) + kNoRepeats + "Processing sequence ''\n" +
         Window(1, 4) + BadSymbol("X", 3, "record 2", kOnlyDna),
     BadSymbol("X", 3, "record 2", kOnlyDna), 16},
    // The message of a later window names its record and keeps its place at
    // every thread count.
    {"BadLetterInLaterWindowOneThread", {"-fasta", "-t", "1", "-win", "4", "-minsize", "100", "in.fa"},
     kLaterFile, kLaterOut, kLaterBad, 16},
    {"BadLetterInLaterWindowTwoThreads", {"-fasta", "-t", "2", "-win", "4", "-minsize", "100", "in.fa"},
     kLaterFile, kLaterOut, kLaterBad, 16},
    // Arguments in the wrong place or spelling.
    {"DoubleDashOption", {"--fasta", "in.fa"}, ">r\nACGT\n", "",
     Unknown("--fasta", "Did you mean -fasta? Options are written with one dash."), 1},
    {"DoubleDashOptionWithValue", {"--res", "2", "in.fa"}, "ACGT\n", "",
     Unknown("--res", "Did you mean -res? Options are written with one dash."), 1},
    {"OptionWithoutDash", {"fasta", "in.fa"}, ">r\nACGT\n", "",
     Unknown("fasta", "Did you mean -fasta? Options are written with one dash."), 1},
    {"FileBeforeOptions", {"in.fa", "-fasta"}, ">r\nACGT\n", "", Unknown("in.fa", kFileLast), 1},
    {"StandardInputBeforeOptions", {"-", "-fasta"}, ">r\nACGT\n", "", Unknown("-", kFileLast), 1},
    {"OptionLast", {"-fasta", "-quiet"}, "", "",
     std::string("Error: Cannot open file '-quiet': No such file or directory\n       ") + kFileLast + "\n",
     3},
    // The resolution 0 is the default; values that are no numbers.
    {"ResolutionZero", {"-res", "0", "-xmloutput", "o.xml", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     kTooShort + Written("o.xml"), "", 0, {"o.xml"}, "o.xml", "<err>0</err>"},
    {"ResolutionBelowZero", {"-err", "-1", "in.fa"}, "ACGT\n", "",
     "Error: Argument -err (=-1) must be greater or equal to 0!\n", 8},
    {"ResolutionNotANumber", {"-res", "abc", "in.fa"}, "ACGT\n", "", NotANumber("-res", "abc"), 8},
    {"ThreadsNotANumber", {"-t", "two", "in.fa"}, "ACGT\n", "", NotANumber("-t", "two"), 8},
    {"ValueWithControlByte", {"-minsize", "\x1b[2J", "in.fa"}, "ACGT\n", "",
     NotANumber("-minsize", "\\x1b[2J"), 8},
    {"ExponentNotANumber", {"-exp", "three", "in.fa"}, "ACGT\n", "", NotANumber("-exp", "three"), 9},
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
     Written("o.xml"), kNotWritten, 74, {"o.xml"}, "", "", "", false, {}, 1000},
    {"FileSizeLimitTwoThreads", {"-t", "2", "-fasta", "-xmloutput", "o.xml", "-o", "bed=b.bed", "in.fa"},
     kFiveArrays, Written("o.xml"), kNotWritten, 74, {"o.xml"}, "", "", "", false, {}, 1000},
    {"XmlOutputToFullDevice", {"-xmloutput", "/dev/full", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     kTooShort + Written("/dev/full"), "Error: the output could not be written completely\n", 74},
    // Closed standard streams: no file the run opens takes one's place, so the
    // report holds no banner or message, and a closed standard input is no
    // input at all.
    // The message meant for the closed standard output reaches standard error.
    {"ClosedStdoutKeepsTheReportClean", {"-xmloutput", "o.xml", "-s", "ACGTXACGT"}, "", "",
     kBadX + "Error: the output could not be written completely\n", 16, {"o.xml"}, "o.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quarn>\n", "", false, {1}},
    {"ClosedStdoutKeepsTheReportCleanTwoThreads", {"-t", "2", "-xmloutput", "o.xml", "-s", "ACGTXACGT"},
     "", "", kBadX + "Error: the output could not be written completely\n", 16, {"o.xml"}, "o.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quarn>\n", "", false, {1}},
    {"ClosedStdinIsNoInput", {"-xmloutput", "o.xml", "-"}, "", "error 3 is registered in xml file o.xml\n",
     "Error: Cannot open file '-': Bad file descriptor\n", 3, {"o.xml"}, "o.xml", "", "", false, {0}},
    {"AllStandardStreamsClosed", {"-xmloutput", "o.xml", "-"}, "", "", "", 3, {"o.xml"}, "o.xml", "", "",
     false, {0, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

size_t Count(const std::string &text, const std::string &piece) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) ++n;
  return n;
}

// The copy on standard error is for a standard output that nobody sees: on a
// terminal the message is written there alone, and on a file shared with
// standard error it is written once.
TEST(FailureMessages, CopiedOnlyWhenStandardOutputIsRedirectedElsewhere) {
  int status = 0;
  RunShell("command -v script >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "script (util-linux) runs the program on a terminal";
  std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", ">r\nACGTXACGT\n");
  const std::string run = std::string(QUARN_BINARY) + " -fasta " + dir + "/in.fa";
  std::string terminal =
      RunShell("script -qec '" + run + " 2>" + dir + "/err' /dev/null </dev/null", &status);
  EXPECT_EQ(WEXITSTATUS(status), 16);
  EXPECT_EQ(Count(terminal, "incorrect symbol X at position 5 of sequence 'r'"), 1u) << terminal;
  EXPECT_EQ(ReadFile(dir + "/err"), "");
  RunShell(run + " >" + dir + "/all 2>&1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 16);
  EXPECT_EQ(Count(ReadFile(dir + "/all"), "incorrect symbol X"), 1u);
}

// -res 0 is the default: the same report, the same listing.
TEST(ResolutionZero, IsTheDefault) {
  const std::string file = ReadFile(std::string(QUARN_FIXTURES) + "/outputs.fa");
  std::string dir0, dir;
  RunResult zero = RunQuarnOnFile({"-fasta", "-res", "0", "-xmloutput", "r.xml", "@"}, file, &dir0);
  RunResult none = RunQuarnOnFile({"-fasta", "-xmloutput", "r.xml", "@"}, file, &dir);
  EXPECT_EQ(zero.status, 0) << zero.err;
  EXPECT_EQ(zero.out, none.out);
  EXPECT_EQ(zero.err, none.err);
  const std::string xml = MaskXmlTime(ReadFile(dir0 + "/r.xml"));
  EXPECT_EQ(Count(xml, "<repeat>"), 2u) << xml;
  EXPECT_EQ(xml, MaskXmlTime(ReadFile(dir + "/r.xml")));
}

}  // namespace
