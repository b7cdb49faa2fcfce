// The -o files end to end: hand-derived files of a two-record fixture, the
// same repetitions as the listing, the real tools that read these formats,
// standard output as the only destination, the option errors, files that
// appear only when the run succeeds, the BED name limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <regex>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

const std::string kFixtures = QUARN_FIXTURES;

std::string Fixture(const std::string &name) { return ReadFile(kFixtures + "/" + name); }

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The listing rows of a text report: from, to, period, and the copies joined.
struct Listed {
  int from, to, period;
  std::string letters;
};

std::vector<Listed> Listing(const std::string &report) {
  std::vector<Listed> rows;
  for (const std::string &line : Lines(report)) {
    Listed row;
    char rest[4096] = "";
    if (std::sscanf(line.c_str(), "%d -> %d : %*d <%d> [%*f] %*f %4095[ACGTacgt ]", &row.from,
                    &row.to, &row.period, rest) < 3)
      continue;
    for (char c : std::string(rest))
      if (c != ' ') row.letters.push_back(c);
    rows.push_back(row);
  }
  return rows;
}

void NeedTool(const char *tool) {
  int status = 0;
  RunShell(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0) << tool << " is missing: scripts/setup.sh installs it";
}

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The fixture run: two records, exact and approximate repetitions, one that
// ends on the record's last letter.
struct FixtureRun {
  std::string dir;
  RunResult result;
};

FixtureRun RunFixture(std::vector<std::string> extra = {}) {
  FixtureRun run;
  std::vector<std::string> args = {"-fasta", "-res", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("@");
  run.result = RunQuarnOnFile(args, Fixture("outputs.fa"), &run.dir);
  return run;
}

TEST(Outputs, HandDerivedFilesAndTheListingAgree) {
  FixtureRun plain = RunFixture();
  FixtureRun run = RunFixture({"-o", "bed=out.bed", "-o", "gff3=out.gff3", "-o",
                               "simplerepeat=out.txt", "-filter", "rejected"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(ReadFile(run.dir + "/out.bed"), Fixture("outputs.bed"));
  EXPECT_EQ(ReadFile(run.dir + "/out.gff3"), Fixture("outputs.gff3"));
  EXPECT_EQ(ReadFile(run.dir + "/out.txt"), Fixture("outputs.simplerepeat"));
  // Nothing but the asked-for files (no temporary left behind).
  EXPECT_EQ(DirEntries(run.dir),
            (std::vector<std::string>{"out.bed", "out.gff3", "out.txt", "rejected", "seq.fa"}));
  // The text report and the filter file are those of the run without -o.
  RunResult again = RunQuarnOnFile({"-fasta", "-res", "1", "-filter", "rejected", "@"},
                                   Fixture("outputs.fa"), &plain.dir);
  EXPECT_EQ(run.result.out, again.out);
  EXPECT_EQ(ReadFile(run.dir + "/rejected"), ReadFile(plain.dir + "/rejected"));

  // The BED rows are the listed repetitions: the same ends and periods.
  std::vector<Listed> listed = Listing(run.result.out);
  std::vector<std::string> bed = Lines(ReadFile(run.dir + "/out.bed"));
  ASSERT_EQ(listed.size(), bed.size());
  for (size_t i = 0; i < bed.size(); ++i) {
    std::vector<std::string> f = Fields(bed[i]);
    ASSERT_EQ(f.size(), 10u) << bed[i];
    EXPECT_EQ(std::stoi(f[1]) + 1, listed[i].from) << bed[i];
    EXPECT_EQ(std::stoi(f[2]), listed[i].to) << bed[i];
    EXPECT_EQ(std::stoi(f[6]), listed[i].period) << bed[i];
    EXPECT_EQ(std::stoi(f[9]), listed[i].to - listed[i].from + 1) << bed[i];
  }
}

TEST(Outputs, RealToolsReadTheFiles) {
  NeedTool("bedtools");
  NeedTool("gt");
  FixtureRun run = RunFixture({"-o", "bed=out.bed", "-o", "gff3=out.gff3"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  int status = -1;
  std::string sorted = RunShell("bedtools sort -i " + run.dir + "/out.bed", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sorted, ReadFile(run.dir + "/out.bed"));

  std::string fasta = RunShell("cd " + run.dir + " && bedtools getfasta -tab -fi seq.fa -bed out.bed 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> got = Lines(fasta);
  std::vector<Listed> listed = Listing(run.result.out);
  ASSERT_EQ(got.size(), listed.size()) << fasta;
  for (size_t i = 0; i < got.size(); ++i) {
    std::vector<std::string> f = Fields(got[i]);
    ASSERT_EQ(f.size(), 2u) << got[i];
    EXPECT_EQ(Upper(f[1]), Upper(listed[i].letters)) << got[i];
  }

  RunShell("gt gff3validator " + run.dir + "/out.gff3 >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
}

TEST(Outputs, Gff3EscapesTheReservedCharactersOfTheName) {
  NeedTool("gt");
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "gff3=out.gff3", "-o", "bed=out.bed", "@"},
                               ">  a;b=c%d,e&f\\x more words\nGATCCAGTCAGTCAGTCAGTCAGTTGCA\n", &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // seqid: everything outside letters, digits and .:^*$@!+_?-| escaped;
  // attribute values: controls, %, ; = & , escaped.
  EXPECT_EQ(ReadFile(dir + "/out.gff3"),
            "##gff-version 3\n"
            "##sequence-region a%3Bb%3Dc%25d%2Ce%26f%5Cx 1 28\n"
            "a%3Bb%3Dc%25d%2Ce%26f%5Cx\tquarn\ttandem_repeat\t5\t24\t.\t.\t.\t"
            "ID=a%3Bb%3Dc%25d%2Ce%26f\\x_5_24_p4;Name=CAGT;period=4;copies=5.00;error_rate=0.000\n");
  // BED has no escapes: the first word as it stands.
  EXPECT_EQ(ReadFile(dir + "/out.bed"), "a;b=c%d,e&f\\x\t4\t24\tCAGT\t1000\t.\t4\t5.00\t0.000\t20\n");
  int status = -1;
  std::string report = RunShell("gt gff3validator " + dir + "/out.gff3 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
}

struct StdoutCase {
  const char *name;
  std::vector<std::string> args;  // "@": the file holding `file`
  std::string file;
  std::string out;
  std::string err;
};

void PrintTo(const StdoutCase &c, std::ostream *os) { *os << c.name; }

class StandardOutput : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(StandardOutput, CarriesTheFormatAlone) {
  const StdoutCase &c = GetParam();
  std::string dir;
  RunResult r = RunQuarnOnFile(c.args, c.file, &dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

// Listed in both windows of -win 18 (positions 19..34, period 3).
const char kTwoWindows[] = "CGGCGAAATGTCCGGTCACAGCAGCAGCGGCAGCCATT";
const char kTwoWindowsBed[] = "sequence\t18\t34\tCAG\t923\t.\t3\t5.33\t0.077\t16\n";

const StdoutCase kStdoutCases[] = {
    {"Fixture", {"-fasta", "-res", "1", "-o", "bed=-", "@"}, Fixture("outputs.fa"),
     Fixture("outputs.bed"), ""},
    // The warning that the listing writes goes to standard error.
    {"EachRepetitionOnceAcrossWindows", {"-res", "2", "-win", "18", "-o", "bed=-", "-s", kTwoWindows},
     "", kTwoWindowsBed, "Warning: repeats spanning beyond the window have been detected\n\n"},
    {"WarningOfTheChecks", {"-to", "100", "-o", "bed=-", "-s", "ACGTACGTACGTACGTAC"}, "",
     "sequence\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n",
     "Warning: TO(=100) exceeds sequence length\n"},
    {"XmlReportLine", {"-xmloutput", "r.xml", "-o", "bed=-", "-s", "ACGTACGTACGTACGTAC"}, "",
     "sequence\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n",
     "results in xml format are written in file r.xml\n"},
    // Names: the first word after leading blanks, up to a blank or tab;
    // a record without one by its number; a plain file by its base name.
    {"FastaNames", {"-fasta", "-o", "bed=-", "@"},
     "> \tx1\tdescription\nACGTACGTACGTACGTAC\n>\nTTTTTTTTTTTTTTTTTTTT\n", 
     "x1\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\nrecord2\t0\t20\tT\t1000\t.\t1\t20.00\t0.000\t20\n", ""},
    {"PlainFileName", {"-o", "bed=-", "@"}, "ACGTACGTACGTACGTAC\n",
     "seq\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Outputs, StandardOutput, ::testing::ValuesIn(kStdoutCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The standard output of a run without -o, less the text report: the banner,
// the sequence and window headers, the listing and its count lines.
std::string WithoutTextReport(std::string out) {
  if (out.rfind(Banner(), 0) == 0) out.erase(0, Banner().size());
  static const std::regex kReport(
      "\n\\* Processing window \\[[0-9]+ : [0-9]+\\] \\*\n\n|"
      "Processing sequence '[^'\n]*'\n|"
      "   from   ->       to  : \t size\t <per.>\t \\[exp.\\]\t\t err-rate \tsequence\n|"
      " -{93}\n|"
      " *[0-9]+  ->  +[0-9]+ :   \t [^\n]*\n|"
      "RESULTS: [^\n]*\n\n");
  return std::regex_replace(out, kReport, "");
}

TEST(Outputs, WithStandardOutputTakenEverythingElseGoesToStandardError) {
  const std::vector<std::vector<std::string>> cases = {
      {"-v", "-fasta", "-res", "1", "@"},
      {"-vv", "-noprint", "-win", "20", "-fasta", "@"},
      {"-fasta", "-to", "200", "-xmloutput", "r.xml", "-res", "2", "@"},
  };
  for (const auto &args : cases) {
    RunResult plain = RunQuarnOnFile(args, Fixture("outputs.fa"));
    std::vector<std::string> withBed = args;
    withBed.insert(withBed.begin() + 1, {"-o", "bed=-"});
    std::string dir;
    RunResult r = RunQuarnOnFile(withBed, Fixture("outputs.fa"), &dir);
    EXPECT_EQ(r.status, plain.status) << args[0];
    EXPECT_EQ(r.err, plain.err + WithoutTextReport(plain.out)) << args[0];
    // As many BED rows as repetitions listed (in the XML report, if any).
    size_t listed = Listing(plain.out).size();
    std::string xml = ReadFile(dir + "/r.xml");
    for (size_t at = 0; (at = xml.find("<repeat>", at)) != std::string::npos; ++at) listed += 1;
    EXPECT_EQ(Lines(r.out).size(), listed) << args[0];
  }
}

TEST(Outputs, TwoWindowsListTheRepetitionTwice) {
  // What the BED case above deduplicates: the listing shows it in both windows.
  RunResult r = RunQuarn({"-res", "2", "-win", "18", "-s", kTwoWindows});
  std::vector<Listed> listed = Listing(r.out);
  ASSERT_EQ(listed.size(), 2u);
  for (const Listed &l : listed) {
    EXPECT_EQ(l.from, 19);
    EXPECT_EQ(l.to, 34);
    EXPECT_EQ(l.period, 3);
  }
}

struct ErrorCase {
  const char *name;
  std::vector<std::string> args;
  std::string err;
  bool banner;  // the banner is written (no -o output goes to standard output)
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class OptionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OptionErrors, EndBeforeAnySequenceIsRead) {
  const ErrorCase &c = GetParam();
  std::string dir;
  std::vector<std::string> args = c.args;
  args.push_back("@");
  RunResult r = RunQuarnOnFile(args, Fixture("outputs.fa"), &dir);
  EXPECT_EQ(r.status, 25);
  EXPECT_EQ(r.out, c.banner ? Banner() : "");
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"seq.fa"});
}

const ErrorCase kErrorCases[] = {
    {"NoEquals", {"-o", "bed"}, "Error: -o bed: expected FORMAT=FILE\n", true},
    {"UnknownFormat", {"-o", "vcf=x"}, "Error: -o vcf=x: unknown format (known: bed, gff3, simplerepeat, trgt, eh, longtr, hipstr, gangstr, straglr, html, softmask, hardmask)\n", true},
    {"NoFile", {"-o", "gff3="}, "Error: -o gff3=: no file given\n", true},
    {"MissingDirectory", {"-o", "bed=x.bed", "-o", "gff3=missing/out.gff3"},
     "Error: cannot create output file 'missing/out.gff3': No such file or directory\n", true},
    {"FileIsADirectory", {"-o", "bed=."}, "Error: cannot create output file '.': Is a directory\n", true},
    {"FormatTwice", {"-o", "bed=a", "-o", "bed=b"}, "Error: -o bed=b: this format is already written\n", true},
    {"TwiceStandardOutput", {"-o", "bed=-", "-o", "gff3=-"},
     "Error: -o gff3=-: another output already goes to standard output\n", false},
    {"UnknownFormatToStandardOutput", {"-o", "x=-"},
     "Error: -o x=-: unknown format (known: bed, gff3, simplerepeat, trgt, eh, longtr, hipstr, gangstr, straglr, html, softmask, hardmask)\n", false},
};

INSTANTIATE_TEST_SUITE_P(Outputs, OptionErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Outputs, FailedRunLeavesNoFile) {
  // The first record is fine; the second holds a bad letter.
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "bed=out.bed", "-o", "gff3=" + std::string("out.gff3"), "@"},
                               ">a\nACGTACGTACGTACGTAC\n>b\nACGTXACGT\n", &dir);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"seq.fa"});
}

TEST(Outputs, ExistingFilesAreReplacedAndDevicesWrittenInPlace) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/old.bed", "stale\n");
  chmod((dir + "/old.bed").c_str(), 0640);
  WriteFile(dir + "/real.bed", "stale\n");
  ASSERT_EQ(symlink("real.bed", (dir + "/link.bed").c_str()), 0);
  RunResult r = RunQuarn({"-o", "bed=old.bed", "-o", "gff3=/dev/null", "-o",
                          "simplerepeat=link.bed", "-s", "ACGTACGTACGTACGTAC"},
                         dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/old.bed"), "sequence\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n");
  struct stat info;
  ASSERT_EQ(stat((dir + "/old.bed").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  ASSERT_EQ(lstat((dir + "/link.bed").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Lines(ReadFile(dir + "/real.bed")).size(), 1u);
  EXPECT_EQ(DirEntries(dir), (std::vector<std::string>{"link.bed", "old.bed", "real.bed"}));
}

TEST(Outputs, BedCutsANameOver255CharactersAndTheOthersKeepTheUnit) {
  std::mt19937 draw(300);
  std::string unit;
  for (int i = 0; i < 300; ++i) unit.push_back("ACGT"[draw() % 4]);
  std::string dir = MakeTempDir();
  RunResult r = RunQuarn({"-minperiod", "300", "-maxperiod", "300", "-o", "bed=b", "-o", "gff3=g",
                          "-o", "simplerepeat=r", "-s", unit + unit},
                         dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // 248 letters and "_len300" make 255.
  EXPECT_EQ(ReadFile(dir + "/b"), "sequence\t0\t600\t" + unit.substr(0, 248) +
                                      "_len300\t1000\t.\t300\t2.00\t0.000\t600\n");
  EXPECT_NE(ReadFile(dir + "/g").find(";Name=" + unit + ";period=300;"), std::string::npos);
  std::vector<std::string> row = Fields(ReadFile(dir + "/r"));
  ASSERT_EQ(row.size(), 16u);
  EXPECT_EQ(row[15], unit + "\n");
}

TEST(Outputs, LongestNameOfADirectoryEntryIsWritten) {
  // 255 bytes, the most a directory entry holds: the temporary twin's name
  // must not be longer.
  std::string name = std::string(251, 'b') + ".bed";
  std::string dir = MakeTempDir();
  RunResult r = RunQuarn({"-o", "bed=" + name, "-s", "ACGTACGTACGTACGTAC"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/" + name), "sequence\t0\t18\tACGT\t1000\t.\t4\t4.50\t0.000\t18\n");
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{name});
}

TEST(Outputs, ClosedStandardErrorKeepsItsLinesOutOfTheFiles) {
  // The one locus lies within 250 letters of the sequence end: the catalog is
  // empty, and its count line is for standard error alone.
  std::vector<std::string> args = {"-o", "trgt=t.bed", "-s", "ACGTACGTACGTACGTAC"};
  std::string dir = MakeTempDir();
  RunResult open = RunQuarn(args, dir);
  ASSERT_EQ(open.status, 0);
  EXPECT_EQ(open.err, "trgt: 0 loci written, 1 skipped within 250 letters of a sequence end\n");
  RunResult closed = RunQuarnWithStreams(args, dir, "", {2});
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.out, open.out);
  EXPECT_EQ(ReadFile(dir + "/t.bed"), "");
}

// A run ended by a signal whose default action ends the process removes the
// temporary twins of its -o files. The run is held where it copies standard
// input, a pipe that stays open, after the twins were made. (SIGXFSZ is
// ignored: the file-size limit rows of the bad-input table cover it.)
TEST(Outputs, EndingSignalsLeaveNoTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
                  SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(sig));
    std::string dir = MakeTempDir();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(ends[0], 0);
      close(ends[1]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(125);
      // No core file in the directory, and the signal as the system gives it.
      rlimit none = {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      std::signal(sig, SIG_DFL);
      execl(QUARN_BINARY, "quarn", "-fasta", "-o", "bed=out.bed", "-o", "gff3=out.gff3", "-",
            static_cast<char *>(nullptr));
      _exit(126);
    }
    close(ends[0]);
    for (int waited = 0; DirEntries(dir).size() < 2 && waited < 1000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(DirEntries(dir).size(), 2u);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ends[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(DirEntries(dir), std::vector<std::string>{});
  }
}

}  // namespace
