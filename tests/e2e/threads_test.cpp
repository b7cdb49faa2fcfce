// -t n: a run with several threads writes what the run with one thread
// writes, stream by stream and file by file, with the same status, also when
// a record in the middle ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

// Letters from a fixed linear congruential series, so the input is the same
// on every platform.
class Letters {
 public:
  char Next() { return "ACGT"[Draw() % 4]; }
  std::uint32_t Draw() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 16;
  }

 private:
  std::uint32_t state_ = 12345;
};

// A record of `length` letters with tandem repeats planted every 150 letters
// (periods 2 to 40, a few copies, some letters changed), one ambiguous base
// in about 200 letters (lower case in records whose number is odd), and,
// when `gaps`, a run of 20 N's every 700 letters.
std::string Record(Letters &g, int number, int length, bool gaps) {
  std::string s;
  const char n = number % 2 ? 'n' : 'N';
  while (static_cast<int>(s.size()) < length) {
    const int pos = static_cast<int>(s.size());
    if (gaps && pos % 700 > 650 && pos % 700 < 660) {
      s += std::string(20, 'N');
    } else if (pos % 150 < 2) {
      const int period = 2 + static_cast<int>(g.Draw() % 39);
      std::string unit;
      for (int i = 0; i < period; ++i) unit += g.Next();
      const int copies = 3 + static_cast<int>(g.Draw() % 4);
      for (int c = 0; c < copies; ++c)
        for (char letter : unit) s += g.Draw() % 25 == 0 ? g.Next() : letter;
    } else {
      s += g.Draw() % 200 == 0 ? n : g.Next();
    }
  }
  s.resize(static_cast<size_t>(length));
  if (number % 2) {
    for (char &c : s) c = static_cast<char>(c | 0x20);
  }
  std::string fasta = ">rec" + std::to_string(number) + "\n";
  for (size_t i = 0; i < s.size(); i += 60) fasta += s.substr(i, 60) + "\n";
  return fasta;
}

std::string Genome(bool gaps, int records = 5) {
  Letters g;
  std::string fasta;
  for (int r = 1; r <= records; ++r) fasta += Record(g, r, 1200 + 700 * r, gaps);
  return fasta;
}

struct Files {
  RunResult run;
  std::string dir;
  // Every file the run left in its directory (a temporary twin too), the
  // input aside; reports with their time stamp masked.
  std::map<std::string, std::string> files;
};

Files RunWith(const std::vector<std::string> &args, const std::string &input, int threads) {
  std::string dir;
  std::vector<std::string> all = {"-t", std::to_string(threads)};
  all.insert(all.end(), args.begin(), args.end());
  Files f;
  f.run = RunQuarnOnFile(all, input, &dir);
  f.dir = dir;
  for (const std::string &name : DirEntries(dir))
    if (name != "seq.fa") f.files[name] = MaskXmlTime(ReadFile(dir + "/" + name));
  // Messages name the input by its path, which differs from run to run.
  for (std::string *text : {&f.run.out, &f.run.err})
    for (size_t at; (at = text->find(dir)) != std::string::npos;) text->replace(at, dir.size(), "DIR");
  return f;
}

struct ThreadCase {
  const char *name;
  std::vector<std::string> args;  // "@" is the input file
  std::string input;
  int status;
};

void PrintTo(const ThreadCase &c, std::ostream *os) { *os << c.name; }

// Texts of megabytes compared: a failure names the first line that differs,
// since a line diff of two such texts would take more memory than the
// machine has.
void ExpectSameText(const std::string &got, const std::string &want, const std::string &what) {
  if (got == want) return;
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t line = static_cast<size_t>(std::count(want.begin(), want.begin() + static_cast<long>(at), '\n')) + 1;
  const size_t from = at == 0 ? std::string::npos : want.rfind('\n', at - 1);
  const size_t begin = from == std::string::npos ? 0 : from + 1;  // the start of that line
  ADD_FAILURE() << what << ": " << got.size() << " bytes against " << want.size() << ", first differing at line "
                << line << ":\n  got:  " << got.substr(begin, got.find('\n', begin) - begin)
                << "\n  want: " << want.substr(begin, want.find('\n', begin) - begin);
}

// The case run on each of `threads` writes what `one` (its run on one
// thread) wrote, with the same status.
void ExpectAsOneThread(const ThreadCase &c, const Files &one, std::initializer_list<int> threads) {
  for (int t : threads) {
    Files many = RunWith(c.args, c.input, t);
    const std::string at = " at -t " + std::to_string(t);
    EXPECT_EQ(many.run.status, one.run.status) << t;
    ExpectSameText(many.run.out, one.run.out, "standard output" + at);
    ExpectSameText(many.run.err, one.run.err, "standard error" + at);
    for (const auto &[name, text] : one.files) {
      auto found = many.files.find(name);
      if (found == many.files.end())
        ADD_FAILURE() << name << " missing" << at;
      else
        ExpectSameText(found->second, text, name + at);
    }
    EXPECT_EQ(many.files.size(), one.files.size()) << t;
  }
}

class Threads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(Threads, WriteWhatOneThreadWrites) {
  const ThreadCase &c = GetParam();
  Files one = RunWith(c.args, c.input, 1);
  Files four = RunWith(c.args, c.input, 4);
  EXPECT_EQ(one.run.status, c.status);
  EXPECT_EQ(four.run.status, one.run.status);
  EXPECT_EQ(four.run.out, one.run.out);
  EXPECT_EQ(four.run.err, one.run.err);
  EXPECT_EQ(four.files, one.files);
}

const std::string kPlain = Genome(false);
const std::string kGapped = Genome(true);

// Records 1 and 4 are good, record 2 has a blank in its letters, record 3 is
// never reached.
std::string WithBadRecord() {
  std::string fasta = Genome(false, 4);
  size_t second = fasta.find(">rec2");
  fasta.insert(fasta.find('\n', fasta.find('\n', second) + 1) + 10, " ");
  return fasta;
}

// Record 3 holds 40 N's within 200 letters, all in the first window (of -win 300, 600
// letters) that reaches them.
std::string WithTooManyNs() {
  std::string fasta = Genome(false, 4);
  size_t third = fasta.find(">rec3");
  size_t at = fasta.find('\n', third) + 1 + 700;
  for (int i = 0; i < 40; ++i) fasta[at + 5 * static_cast<size_t>(i)] = 'N';
  return fasta;
}

// Records of long arrays (periods 1 to 12, hundreds of letters, a
// substitution in about 300 letters) between random letters: the searches
// of every window remember and reuse many exact stretches.
std::string LongArrays() {
  Letters g;
  std::string fasta;
  for (int r = 1; r <= 4; ++r) {
    std::string s;
    while (s.size() < 3000) {
      for (int i = 0; i < 60; ++i) s += g.Next();
      std::string unit;
      for (int i = 1 + static_cast<int>(g.Draw() % 12); i > 0; --i) unit += g.Next();
      for (int i = 200 + static_cast<int>(g.Draw() % 400); i > 0; --i)
        s += g.Draw() % 300 == 0 ? g.Next() : unit[static_cast<size_t>(i) % unit.size()];
    }
    fasta += ">arrays" + std::to_string(r) + "\n" + s + "\n";
  }
  return fasta;
}

const ThreadCase kCases[] = {
    {"Records", {"-fasta", "@"}, kPlain, 0},
    {"RecordsAsXml", {"-fasta", "-xmloutput", "o.xml", "@"}, kPlain, 0},
    {"Windows", {"-fasta", "-win", "300", "-o", "bed=o.bed", "@"}, kPlain, 0},
    // The window text before and after its recoding shows every draw.
    {"WindowsVerbose", {"-fasta", "-win", "200", "-vv", "@"}, kPlain, 0},
    {"GapsAndWindows", {"-fasta", "-gaps", "15", "-win", "250", "-xmloutput", "o.xml", "@"}, kGapped, 0},
    {"ApproximateRecords", {"-fasta", "-res", "2", "-filter", "junk.txt", "-nooverlap", "-o", "bed=o.bed",
      "@"}, kPlain, 0},
    {"ApproximateWindows", {"-fasta", "-res", "2", "-win", "300", "-xmloutput", "o.xml", "-filter",
      "junk.txt", "@"}, kPlain, 0},
    {"ApproximateGapsAndWindows", {"-fasta", "-res", "2", "-gaps", "15", "-win", "250", "-v",
      "-o", "bed=o.bed", "@"}, kGapped, 0},
    {"CommandLineWindows", {"-res", "1", "-win", "40", "-s",
      "ACGTTACGTTACGATACGTTNCCAGGCAGGCAGGCAGTTTTTTTATATATATATCGCGATCGATCGATCGAANNCCCACCCACCCAC"
      "GGTGGTGGTCGTGGAAAAAAAAAACACACACAGACACATTTTTGTGTGTGTG"}, "", 0},
    {"BedToStandardOutput", {"-fasta", "-win", "300", "-o", "bed=-", "@"}, kPlain, 0},
    {"BadLetterInMiddleRecord", {"-fasta", "-win", "300", "-xmloutput", "o.xml", "-o", "bed=o.bed", "@"},
     WithBadRecord(), 16},
    {"LongArraysApproximate", {"-fasta", "-res", "3", "-win", "700", "-filter", "junk.txt", "@"},
     LongArrays(), 0},
    {"TooManyNsInOneWindow", {"-fasta", "-res", "2", "-win", "300", "-xmloutput", "o.xml", "@"},
     WithTooManyNs(), 17},
};

INSTANTIATE_TEST_SUITE_P(Table, Threads, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One window searched on all the threads of the run: a record of over a
// million letters that is one window (no -win) runs alone, and its
// factorizations and boundary searches take the threads the other jobs
// leave. -t 1 against 4 and 7.
const std::string kMillion = [] {
  Letters g;
  return Record(g, 2, 1100000, false);
}();

// The same letters with stretches in lower case, and an exact array of a
// 7-letter unit (2000 copies) in the middle.
const std::string kMillionMasked = [] {
  std::string s = kMillion;
  const size_t first = s.find('\n') + 1;
  for (size_t i = first; i < s.size(); ++i)
    if ((i / 7000) % 2 == 1 && s[i] != '\n') s[i] = static_cast<char>(s[i] | 0x20);
  std::string array;
  for (int i = 0; i < 2000; ++i) array += "ACCTGAT";
  for (size_t i = 0; i < array.size(); i += 60) s.insert(s.size() / 2 / 61 * 61, array.substr(i, 60) + "\n");
  return s;
}();

// Random letters around 300000 letters of an array of a 7-letter unit with
// about one letter in 20 drawn anew: the lists of its periods hold more
// repetitions than the run assembly takes in one piece (common/ahead.h), and
// runs go on across the pieces.
const std::string kLongArray = [] {
  Letters g;
  std::string s;
  for (int i = 0; i < 3000; ++i) s += g.Next();
  const std::string unit = "ACCTGAT";
  for (int i = 0; i < 300000; ++i) s += g.Draw() % 20 == 0 ? g.Next() : unit[static_cast<size_t>(i % 7)];
  for (int i = 0; i < 3000; ++i) s += g.Next();
  std::string fasta = ">array\n";
  for (size_t i = 0; i < s.size(); i += 60) fasta += s.substr(i, 60) + "\n";
  return fasta;
}();

// Over a million letters of one letter, one in 40 drawn anew: the suffix
// array declines it (one group holds most positions) and the factorization
// is the trie pass, while the later stages take helpers, their lists by
// period long.
const std::string kNearHomopolymer = [] {
  Letters g;
  std::string s;
  for (int i = 0; i < 1050000; ++i) s += g.Draw() % 40 == 0 ? g.Next() : 'A';
  std::string fasta = ">poly\n";
  for (size_t i = 0; i < s.size(); i += 60) fasta += s.substr(i, 60) + "\n";
  return fasta;
}();

class ThreadsOneWindow : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadsOneWindow, WriteWhatOneThreadWrites) {
  const ThreadCase &c = GetParam();
  Files one = RunWith(c.args, c.input, 1);
  EXPECT_EQ(one.run.status, c.status);
  ExpectAsOneThread(c, one, {4, 7});
}

const ThreadCase kOneWindow[] = {
    {"MillionExact", {"-fasta", "-xmloutput", "o.xml", "-o", "bed=o.bed", "@"}, kMillion, 0},
    {"MillionRes1", {"-fasta", "-res", "1", "-filter", "junk.txt", "-xmloutput", "o.xml", "@"}, kMillion, 0},
    {"MaskedArray", {"-fasta", "-o", "bed=o.bed", "@"}, kMillionMasked, 0},
    {"LongArrayRes1", {"-fasta", "-res", "1", "-filter", "junk.txt", "@"}, kLongArray, 0},
    // Three error levels, each with its searches, copies and loops on
    // helpers; the ambiguous bases of the record are drawn as one thread
    // draws them.
    {"MillionRes3",
     {"-fasta", "-res", "3", "-filter", "junk.txt", "-xmloutput", "o.xml", "-o", "bed=o.bed", "@"},
     kMillion,
     0},
    {"NearHomopolymerRes1", {"-fasta", "-res", "1", "-filter", "junk.txt", "@"}, kNearHomopolymer, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ThreadsOneWindow, ::testing::ValuesIn(kOneWindow),
                         [](const auto &info) { return std::string(info.param.name); });

// With one helper the window's thread often reaches a piece of the loops
// computed ahead (period check, run assembly, score check) before the
// helper has it, and does it itself: pieces taken and pieces done in place
// meet in one list, -filter lines and all.
TEST(ThreadsOneWindow, OneHelperWritesWhatOneThreadWrites) {
  const ThreadCase &c = kOneWindow[1];
  ASSERT_STREQ(c.name, "MillionRes1");
  ExpectAsOneThread(c, RunWith(c.args, c.input, 1), {2});
}

// Genome(false, 3) with its second record replaced by `record`.
std::string WithSecondRecord(const std::string &record) {
  std::string fasta = Genome(false, 3);
  size_t second = fasta.find(">rec2"), third = fasta.find(">rec3");
  return fasta.replace(second, third - second, record);
}

// Letters without a header, one of them no base.
std::string PlainWithBadLetter() {
  Letters g;
  std::string s;
  for (int i = 0; i < 3000; ++i) s += i == 2100 ? 'X' : g.Next();
  return s + "\n";
}

// Every failure the program ends with that a small input provokes, before
// the threads start and in a job, on the reading thread or in the writer
// (the -o outputs of a finished sequence are written there): each ends with
// what one thread writes, and an XML report that is well-formed.
class ThreadsFailing : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadsFailing, EndAsOneThreadEnds) {
  const ThreadCase &c = GetParam();
  Files one = RunWith(c.args, c.input, 1);
  EXPECT_EQ(one.run.status, c.status);
  if (one.files.count("o.xml")) {
    const std::string cmd = "xmllint --noout " + one.dir + "/o.xml 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << one.files["o.xml"];
  }
  ExpectAsOneThread(c, one, {2, 4});
}

const std::string kThree = Genome(false, 3);
const std::string kDashed = WithSecondRecord(">a-b\n" + Genome(false, 1).substr(6));
const std::vector<std::string> kAllOutputs = {"-xmloutput", "o.xml", "-filter", "junk.txt", "-o", "bed=o.bed"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string> &more = kAllOutputs) {
  args.insert(args.end() - 1, more.begin(), more.end());
  return args;
}

const ThreadCase kFailures[] = {
    // Before the threads start.
    {"UnknownOption", {"-fasta", "-foo", "@"}, kThree, 1},
    {"XmlReportNotCreated", {"-fasta", "-xmloutput", "nodir/o.xml", "@"}, kThree, 2},
    {"MissingInput", With({"-fasta", "missing.fa"}), "", 3},
    {"MaxPeriodBelowMinPeriod", With({"-maxperiod", "2", "-minperiod", "5", "@"}), kThree, 4},
    {"MaxSizeBelowMinSize", With({"-maxsize", "2", "-minsize", "5", "@"}), kThree, 5},
    {"FromBeyondInput", With({"-fasta", "-from", "99999", "@"}), kThree, 6},
    {"ToBelowFrom", With({"-from", "50", "-to", "10", "@"}), kThree, 7},
    {"ValueBelowOne", With({"-minsize", "0", "@"}), kThree, 8},
    {"ExponentNotAboveOne", With({"-exp", "1", "@"}), kThree, 9},
    {"FastaWithSequence", With({"-fasta", "-s", "ACGT"}), "", 11},
    {"TruncatedGzip", With({"-fasta", "@"}), std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10), 18},
    {"FilterNotCreated", {"-res", "1", "-filter", "nodir/junk.txt", "@"}, kThree, 22},
    {"OutputIsTheInput", {"-fasta", "-xmloutput", "o.xml", "-filter", "@", "@"}, kThree, 24},
    {"WrongOutputFormat", With({"-fasta", "-o", "nope=x", "@"}), kThree, 25},
    {"TooManyErrorsForTheInput", With({"-res", "5000", "@"}), kThree, 71},
    // On the reading thread, in a job, in the writer.
    {"FastaWithoutHeader", With({"-fasta", "-win", "300", "@"}), PlainWithBadLetter(), 15},
    {"BadLetterInPlainFile", With({"-win", "300", "@"}), PlainWithBadLetter(), 16},
    {"TooManyNs", With({"-fasta", "-win", "300", "@"}), WithTooManyNs(), 17},
    {"TrgtNameInMiddleRecord", With({"-fasta", "-win", "300", "-o", "trgt=t.bed", "@"}), kDashed, 26},
    {"EhNameApproximate", With({"-fasta", "-res", "1", "-win", "300", "-o", "eh=e.json", "@"}), kDashed, 26},
    {"TrgtNameWholeRecords", With({"-fasta", "-o", "trgt=-", "@"}), kDashed, 26},
    {"TooRegularForErrors", With({"-fasta", "-res", "1", "-win", "300", "@"}),
     WithSecondRecord(">regular\n" + std::string(600, 'a') + "\n"), 71},
    {"XmlReportOnFullDevice", {"-fasta", "-win", "300", "-xmloutput", "/dev/full", "@"}, kThree, 74},
    {"BedOnFullDevice", {"-fasta", "-win", "300", "-o", "bed=/dev/full", "@"}, kThree, 74},
};

INSTANTIATE_TEST_SUITE_P(Table, ThreadsFailing, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

// A thread count beyond what the system can start runs, and writes what one
// thread writes.
TEST(ThreadsHuge, LargestCountWritesWhatOneThreadWrites) {
  const std::vector<std::string> args = {"-fasta", "-res", "2", "-win", "300", "-xmloutput", "o.xml", "@"};
  Files one = RunWith(args, kPlain, 1);
  Files most = RunWith(args, kPlain, 2147483647);
  EXPECT_EQ(one.run.status, 0);
  EXPECT_EQ(most.run.status, one.run.status);
  EXPECT_EQ(most.run.out, one.run.out);
  EXPECT_EQ(most.run.err, one.run.err);
  EXPECT_EQ(most.files, one.files);
}

// Standard output and standard error on one file keep their interleaving.
TEST(ThreadsOneFile, ErrorAfterListingKeepsItsPlace) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/seq.fa", WithTooManyNs());
  auto run = [&](int threads) {
    std::string out = dir + "/all" + std::to_string(threads);
    std::string cmd = std::string(QUARN_BINARY) + " -t " + std::to_string(threads) +
                      " -fasta -win 300 " + dir + "/seq.fa >" + out + " 2>&1";
    int status = std::system(cmd.c_str());
    return std::pair{WEXITSTATUS(status), ReadFile(out)};
  };
  auto [status1, text1] = run(1);
  auto [status4, text4] = run(4);
  EXPECT_EQ(status1, 17);
  EXPECT_EQ(status4, status1);
  EXPECT_EQ(text4, text1);
  EXPECT_NE(text1.find("Error: Too many N's in the window ["), std::string::npos);
}

}  // namespace
