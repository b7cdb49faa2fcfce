// The command line end to end: every exit status that needs no search, the
// option-reading quirks, and the warnings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

// Runs quarn with many command lines and compares standard output, standard error and exit status
// with exact text. Nearly all cases are rows of kCases, which one parameterized test body feeds to
// the program, writing an input file where a row needs one. The constants and the Window helper
// hold text that several rows share, so a change of wording in the program is followed here once.
// Two separate tests at the end cover what a row cannot express: another program name, and a
// standard output that refuses the data.
const char kUsage[] =
    "Usage: quarn [ options ] { sequencefile | -s sequence }\n"
    "Try quarn -help\n";
// A std::string, unlike kUsage, so a row can write "literal" + kFileLast, while rows using kUsage
// must wrap their literal in std::string first. It has to stay above kCases, whose initialization
// reads it. The rows that expect it are those where an argument looking like an option, -h or -v,
// was opened as the input file.
const std::string kFileLast =
    "       The sequence file must be the last argument, after the options.\n";

// Compared byte for byte, so spelling, trailing blanks and the closing empty line all count. Help
// is expected on standard output with status 1, not 0. An option added to the program's help text
// fails both help rows until it is added here too.
const char kHelp[] =
    "Usage:\n"
    "       quarn [ <options> ] { <sequencefile> | -s <sequence> }\n"
    "finds tandemly repeated fragments in a DNA sequence \n\n"
    "The options are :\n"
    " -s <string>  : specifies the sequence in command line\n"
    " -fasta       : allows DNA sequences in FASTA format \n\n"
    " -res n       : \"resolution\" (error level)\n"
    " -from n      : starting position n\n"
    " -to n        : end position n\n"
    " -minsize n   : repeats whose size is at least n\n"
    " -maxsize n   : repeats whose size is at most n\n"
    " -minperiod n : repeats whose period is at least n\n"
    " -maxperiod n : repeats whose period is at most n\n"
    " -exp x       : repeats whose exponent is at least x\n"
    " -allowsmall  : output small repeats that can occur randomly\n\n"
    " -win n       : process by sliding windows of size 2*n overlaping by n\n"
    " -xmloutput <file> : outputs to <file> in xml format\n"
    " -noprint     : if specified, the repetition sequences will not be output \n"
    " -gaps n      : runs of at least n N's are gaps between separately searched stretches\n"
    " -o fmt=file  : also write the results as fmt (bed, gff3, simplerepeat, trgt, eh, longtr,\n"
    "                hipstr, gangstr, straglr, html, softmask, hardmask) to file\n"
    "                (- = stdout; bed, gff3, trgt, softmask, hardmask: file.gz is\n"
    "                compressed, bed, gff3 and trgt indexed)\n"
    " -nooverlap   : the -o outputs keep no two overlapping repeats (the best of each overlap)\n"
    " -skipnames   : sequences whose names hold ':' or '-' are left out of trgt and eh, and\n"
    "                sequences named as an earlier one out of bed, gff3, simplerepeat\n"
    " -t n         : search with n threads (also -threads n); the output is that of one thread\n"
    " -quiet       : no progress line on a terminal\n"
    " -maxerr x    : repeats whose error rate (as listed) is at most x, 0 <= x <= 1\n"
    " -compound    : trgt writes book-ended loci as one compound locus: (A)n(AT)n\n"
    " -indels      : list repeats whose copies also differ by inserted and deleted letters\n"
    " -minscore n  : with -indels: repeats whose alignment score is at least n (default 50)\n"
    " -region name[:from-to] : with -fasta, search only that record or those letters\n"
    "                (1-based, inclusive; repeatable, one per record)\n"
    " -countdraws  : no search: for each sequence, its name and the draws for N's\n"
    "                made before it and in it (for -draws)\n"
    " -draws n     : start after n draws for N's (as -countdraws gives them), for a run\n"
    "                over the later records of a file\n"
    "\nExample:\n"
    "quarn -res 3 -exp 3.0 -from 10000 -to 12000 ecolim52.fas\n\n";

// Rows reach this cheaply with -minperiod 5 on ACGTACGT: a repeat needs at least two periods, 2 *
// 5 = 10 letters, and the window holds 8. The run still counts as a success, with status 0.
const char kTooShort[] = "Processed sequence is too short\n\n";

// Both bounds are 1-based and inclusive, so the eight letters of ACGTACGT give [1 : 8].
std::string Window(int a, int b) {
  return "\n* Processing window [" + std::to_string(a) + " : " + std::to_string(b) + "] *\n\n";
}

// Rows fill the fields by position. Since file, out and err are neighbouring strings, swapping two
// of them still compiles and shows only as a failing test.
struct CliCase {
  const char *name;
  std::vector<std::string> args;  // "@" stands for the path of a file holding `file`
  // Empty in rows that use no file, but also in EmptyFile, where the empty contents are the very
  // input under test.
  std::string file;
  std::string out;  // after the banner
  // A '@' here is replaced by the input file's path before comparing, so a literal '@' cannot be
  // expected. The out field gets no such replacement.
  std::string err;
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CliCase.
// Without it, a failure would show the parameter as raw bytes.
void PrintTo(const CliCase &c, std::ostream *os) { *os << c.name; }

class Cli : public ::testing::TestWithParam<CliCase> {};

TEST_P(Cli, WritesExactlyWhatTheTableSays) {
  const CliCase &c = GetParam();
  std::string dir;
  // The directory is known only after the run, which is why the expected error text is completed
  // below and not in the table.
  RunResult r = RunQuarnOnFile(c.args, c.file, &dir);
  std::string err = c.err;
  // Each search starts again at the beginning of the string, so the loop ends only if the inserted
  // path holds no '@' itself.
  for (size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, dir + "/seq.fa");
  // The banner is expected in every row, even those refused at the first argument. These are
  // EXPECT checks, so one failing row reports output, error text and status together.
  EXPECT_EQ(r.out, Banner() + c.out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, c.status);
}

// Many rows pin the order of checks by holding two errors and expecting one. With -res -1 the
// value is also the last argument, yet status 8 wins over "Too few arguments"; with -fasta -from 9
// -s ACGT the range error 6 wins over 11. In MaxPeriodLoweredBelowMinPeriod, 9 is above 4 as
// typed, but six letters cannot hold two copies of a period above 3, so status 4 results. A -to
// past the end warns before the window for -s, but after it for a file.
const CliCase kCases[] = {
    {"NoArgument", {}, "", "", std::string("Too few arguments\n") + kUsage, 1},
    {"Help", {"-h"}, "", kHelp, "", 1},
    {"LongHelp", {"-help", "-s", "ACGT"}, "", kHelp, "", 1},
    {"HelpNotFirstIsUnknown", {"-v", "-h", "x"}, "", "",
     std::string("Error: unrecognized option : -h.\n") + kUsage, 1},
    {"HelpLastIsTheFile", {"-v", "-h"}, "", "",
     "Error: Cannot open file '-h': No such file or directory\n" + kFileLast, 3},
    {"LastArgumentIsAlwaysTheInput", {"-v"}, "", "",
     "Error: Cannot open file '-v': No such file or directory\n" + kFileLast, 3},
    {"UnknownOption", {"-foo", "x"}, "", "",
     std::string("Error: unrecognized option : -foo.\n") + kUsage, 1},
    {"ValueTakesLastArgument", {"-res", "2", "-win", "100"}, "", "",
     std::string("Too few arguments\n") + kUsage, 1},
    {"ValueCheckedBeforeTooFew", {"-res", "-1"}, "", "",
     "Error: Argument -res (=-1) must be greater or equal to 0!\n", 8},
    {"FromZero", {"-from", "0", "x"}, "", "",
     "Error: Argument -from (=0) must be greater or equal to 1!\n", 8},
    {"NonNumericValue", {"-win", "abc", "x"}, "", "", "Error: Argument -win (='abc') is not a number!\n",
     8},
    {"GapsZero", {"-gaps", "0", "x"}, "", "",
     "Error: Argument -gaps (=0) must be greater or equal to 1!\n", 8},
    {"ThreadsZero", {"-t", "0", "x"}, "", "",
     "Error: Argument -t (=0) must be greater or equal to 1!\n", 8},
    {"ThreadsLongFormNegative", {"-threads", "-2", "x"}, "", "",
     "Error: Argument -threads (=-2) must be greater or equal to 1!\n", 8},
    {"NegativeValue", {"-minsize", " -3", "x"}, "", "",
     "Error: Argument -minsize (=-3) must be greater or equal to 1!\n", 8},
    {"ExponentOne", {"-exp", "1", "x"}, "", "",
     "Error: Argument -exp (=1.000000) must be greater than 1.0!\n", 9},
    {"ExponentNotANumber", {"-exp", "x", "x"}, "", "", "Error: Argument -exp (='x') is not a number!\n",
     9},
    // -maxerr takes the whole value as a number, from 0 to 1 inclusive.
    {"MaxErrAboveOne", {"-maxerr", "1.5", "x"}, "", "",
     "Error: Argument -maxerr (=1.5) must be a number from 0 to 1!\n", 31},
    {"MaxErrNegative", {"-maxerr", "-0.01", "x"}, "", "",
     "Error: Argument -maxerr (=-0.01) must be a number from 0 to 1!\n", 31},
    {"MaxErrNotANumber", {"-maxerr", "abc", "x"}, "", "",
     "Error: Argument -maxerr (=abc) must be a number from 0 to 1!\n", 31},
    {"MaxErrTrailingLetters", {"-maxerr", "0.1x", "x"}, "", "",
     "Error: Argument -maxerr (=0.1x) must be a number from 0 to 1!\n", 31},
    {"MaxErrNaN", {"-maxerr", "nan", "x"}, "", "",
     "Error: Argument -maxerr (=nan) must be a number from 0 to 1!\n", 31},
    {"MaxErrEmpty", {"-maxerr", "", "x"}, "", "",
     "Error: Argument -maxerr (=) must be a number from 0 to 1!\n", 31},
    {"MaxErrBoundsAccepted", {"-maxerr", "0", "-maxerr", "1e0", "-minperiod", "5", "-s", "ACGTACGT"},
     "", Window(1, 8) + kTooShort, "", 0},
    {"LenientNumber", {"-minperiod", "5abc", "-s", "ACGTACGT"}, "", Window(1, 8) + kTooShort, "", 0},
    {"ArgumentsAfterSequenceIgnored", {"-minperiod", "5", "-s", "ACGTACGT", "-res", "0"}, "",
     Window(1, 8) + kTooShort, "", 0},
    {"ResolutionTooBig", {"-res", "3", "-s", "ACGTACGT"}, "", "",
     "Error: number of errors (=3) is too big with respect to the sequence length\n", 71},
    {"ResolutionAccepted", {"-res", "2", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     Window(1, 8) + kTooShort, "", 0},
    {"MaxPeriodBelowMinPeriod", {"-minperiod", "3", "-maxperiod", "2", "-s", "ACGTAC"}, "", "",
     "Error: Maximal period must be greater or equal to the minimal period! \n", 4},
    {"MaxPeriodLoweredBelowMinPeriod", {"-minperiod", "4", "-maxperiod", "9", "-s", "ACGTAC"}, "",
     "", "Error: Maximal period must be greater or equal to the minimal period! \n", 4},
    {"MaxSizeBelowMinSize", {"-minsize", "5", "-maxsize", "4", "-s", "ACGTAC"}, "", "",
     "Error: Maximal size must be greater than or equal to the minimal size! \n", 5},
    {"FromTooBig", {"-from", "9", "-s", "ACGTACGT"}, "", "", "Error: FROM(=9) is too big!\n", 6},
    {"EmptySequence", {"-s", ""}, "", "", "Error: FROM(=1) is too big!\n", 6},
    {"EmptyFile", {"@"}, "", "", "Error: FROM(=1) is too big!\n", 6},
    {"ToBeforeFrom", {"-from", "5", "-to", "3", "-s", "ACGTACGT"}, "", "",
     "Error: TO(=3) must be greater or equal than FROM(=5)\n", 7},
    {"ToBeyondCommandLineSequence", {"-to", "20", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     "Warning: TO(=20) exceeds sequence length\n" + Window(1, 8) + kTooShort, "", 0},
    {"ToBeyondFileStays", {"-to", "20", "-minperiod", "5", "@"}, "ACGTACGT\n",
     Window(1, 8) + kTooShort + "Warning: TO(=20) is beyond the end of sequence\n", "", 0},
    {"FastaWithSequence", {"-fasta", "-s", "ACGT"}, "", "",
     "Error: Option -fasta is not possible.\nWrite sequence in a file.\n", 11},
    {"FastaChecksComeLast", {"-fasta", "-from", "9", "-s", "ACGT"}, "", "",
     "Error: FROM(=9) is too big!\n", 6},
    {"FastaWithoutNameLine", {"-fasta", "@"}, "ACGT\n", "",
     "Error: fasta file must start with '>'\n       A plain sequence file? Leave out -fasta.\n", 15},
    {"FilterFileCannotBeCreated", {"-filter", "/nonexistent/dir/junk", "x"}, "", "",
     "Error: cannot open file /nonexistent/dir/junk: No such file or directory\n", 22},
    {"XmlFileCannotBeCreated", {"-xmloutput", "/nonexistent/dir/out.xml", "x"}, "", "",
     "Error: cannot open xml output file '/nonexistent/dir/out.xml': No such file or directory\n", 2},
    {"Verbose", {"-v", "-minperiod", "5", "-s", "ACGTACGT"}, "",
     "Resolution parameter is 0\nMinimal possible period of repeats is 5\n" + Window(1, 8) +
         kTooShort,
     "", 0},
    {"DirectoryCannotBeRead", {"/"}, "", "", "Error: Cannot open file '/': Is a directory\n", 3},
};

// The name field becomes the last part of the test name, as in
// Table/Cli.WritesExactlyWhatTheTableSays/Help. GoogleTest therefore needs it to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Cli, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// TEST does not use the Cli fixture, so there is no GetParam here, and the test is listed under
// Cli, apart from the Table/Cli rows. The text is spelled out because kUsage has the plain name
// quarn fixed in it; the typed path must appear in both lines.
TEST(Cli, UsageNamesTheProgramAsTyped) {
  RunResult r = RunQuarn({}, "", "/opt/bin/quarn");
  EXPECT_EQ(r.err,
            "Too few arguments\n"
            "Usage: /opt/bin/quarn [ options ] { sequencefile | -s sequence }\n"
            "Try /opt/bin/quarn -help\n");
}

// On Linux, writes to /dev/full fail as on a full disk. The redirection needs a shell, hence
// std::system in place of RunQuarn. The directory goes into the command unquoted, so its path must
// hold no blanks or shell characters.
TEST(Cli, OutputThatCannotBeWrittenIsAnError) {
  std::string dir = MakeTempDir();
  std::string cmd = std::string(QUARN_BINARY) + " -minperiod 5 -s ACGTACGT >/dev/full 2>" + dir +
                    "/err";
  int status = std::system(cmd.c_str());
  // WEXITSTATUS means something only after a normal exit, so this has to stop the test when it
  // fails.
  ASSERT_TRUE(WIFEXITED(status));
  // The exact status is left open. A shell may also turn death by a signal into a nonzero status,
  // so it is the message compared next that shows an orderly failure.
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir + "/err"), "Error: the output could not be written completely\n");
}

}  // namespace
