// The input read whatever way it comes: a plain file, gzip data (one member
// or several) under any name, BGZF data (on one thread or several), standard
// input given as "-", and a pipe given by path. Every way gives the run of
// the plain file, to the byte; broken gzip data ends the run with its own
// message and status, the same for BGZF data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bgzf_text.h"
#include "support/run_quarn.h"

namespace {

// The gzip form of `text`, one member.
std::string Gzip(const std::string &text) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Several members, cut at arbitrary bytes (inside lines and names), as block
// compressors write them; an empty member among them.
std::string GzipMembers(const std::string &text) {
  size_t a = text.size() / 3, b = text.size() / 3 + 7;
  if (b > text.size()) a = b = text.size();
  return Gzip(text.substr(0, a)) + Gzip("") + Gzip(text.substr(a, b - a)) + Gzip(text.substr(b));
}

// Two BGZF files one after the other, as cat joins them (the closing block
// of the first inside), their blocks cut at arbitrary bytes.
std::string BgzfJoined(const std::string &text) {
  size_t half = text.size() / 2, rest = text.size() - half;
  return Bgzf(text.substr(0, half), {half / 3}) + Bgzf(text.substr(half), {rest / 2});
}

enum class Way { File, GzipFile, MembersFile, StdinPlain, StdinGzip, DevStdinPipe, BgzfFile, StdinBgzf };
const char *const kWayNames[] = {"plain file",     "gzip file",
                                 "gzip members file", "plain on stdin",
                                 "gzip on stdin",  "gzip members on a pipe as /dev/stdin",
                                 "BGZF file",      "BGZF on stdin"};

struct Outcome {
  RunResult run;
  std::string xml;     // the report, its time stamp masked
  std::string filter;  // the filter file
};

// Runs quarn on `text` brought in the way `way`; "@" in `args` stands for the
// input's name. Each run has a directory of its own, and every file name the
// run writes is the same for every way.
Outcome RunWay(Way way, std::vector<std::string> args, const std::string &text) {
  std::string dir = MakeTempDir();
  std::string bytes = text;
  if (way == Way::GzipFile || way == Way::StdinGzip) bytes = Gzip(text);
  if (way == Way::MembersFile || way == Way::DevStdinPipe) bytes = GzipMembers(text);
  if (way == Way::BgzfFile || way == Way::StdinBgzf) bytes = BgzfJoined(text);
  bool piped = way == Way::StdinPlain || way == Way::StdinGzip || way == Way::DevStdinPipe ||
               way == Way::StdinBgzf;
  for (auto &a : args)
    if (a == "@") a = way == Way::DevStdinPipe ? "/dev/stdin" : piped ? "-" : dir + "/seq.txt";
  if (!piped) WriteFile(dir + "/seq.txt", bytes);
  Outcome o;
  o.run = piped ? RunQuarnWithInput(args, bytes, dir) : RunQuarn(args, dir);
  static const std::regex stamp("<time>[^<]*\n</time>");
  o.xml = std::regex_replace(ReadFile(dir + "/out.xml"), stamp, "<time>TIME</time>");
  o.filter = ReadFile(dir + "/junk.txt");
  return o;
}

std::string Fixture(const std::string &name) { return ReadFile(std::string(QUARN_FIXTURES) + "/" + name); }

// Records of pseudo-random letters with planted arrays, in lines of 60: more
// than one read buffer of the program, so that its reads are cut in the
// middle of lines.
std::string LargeFasta() {
  std::string text;
  unsigned state = 12345;
  for (int record = 0; record < 3; ++record) {
    text += ">large " + std::to_string(record) + "\n";
    std::string letters;
    while (letters.size() < 250000) {
      state = state * 1103515245u + 12345u;
      letters += "ACGT"[(state >> 16) & 3];
      if (letters.size() % 9973 == 0) {
        std::string unit = letters.substr(letters.size() - 7);
        for (int copy = 0; copy < 6; ++copy) letters += unit;
      }
    }
    for (size_t i = 0; i < letters.size(); i += 60) text += letters.substr(i, 60) + "\n";
  }
  return text;
}

struct Case {
  const char *name;
  std::vector<std::string> args;
  std::string text;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const std::string kApprox =
    ">approx one\nGGTCATCGAAGCTTCACTGAACTGAACCGAACTGATTGCAGGATCCATGT\n"
    ">approx two\nTACCATATCCAGCAGCAGCAGAATGCAAATTC\nACCCCGGGACACACACACACACGGGAGCTC\n";

const Case kCases[] = {
    {"FastaExact", {"-fasta", "@"}, Fixture("windows.fa") + kApprox},
    {"FastaWindowsXml", {"-fasta", "-win", "8", "-xmloutput", "out.xml", "@"}, Fixture("windows.fa")},
    {"FastaFromTo", {"-fasta", "-from", "3", "-to", "40", "@"}, Fixture("windows.fa") + kApprox},
    {"FastaResolution2XmlFilter",
     {"-fasta", "-res", "2", "-minperiod", "3", "-xmloutput", "out.xml", "-filter", "junk.txt", "@"},
     Fixture("windows.fa") + kApprox},
    {"PlainWindowsResolution2", {"-res", "2", "-win", "20", "-filter", "junk.txt", "@"},
     "TACCATATCCAGCAGCAGCAGAATGCAAATTC\nACCCCGGGACACACACACACACGGGAGCTC\n"},
    {"LargeFastaWindows", {"-fasta", "-win", "60000", "-xmloutput", "out.xml", "@"}, LargeFasta()},
    {"FastaMustStartWithGreater", {"-fasta", "-xmloutput", "out.xml", "@"}, "ACGT\n>r\nACGT\n"},
    {"EmptyText", {"-xmloutput", "out.xml", "@"}, ""},
};

class EveryWay : public ::testing::TestWithParam<Case> {};

void ExpectSameRun(const Outcome &o, const Outcome &plain) {
  EXPECT_EQ(o.run.out, plain.run.out);
  EXPECT_EQ(o.run.err, plain.run.err);
  EXPECT_EQ(o.run.status, plain.run.status);
  EXPECT_EQ(o.xml, plain.xml);
  EXPECT_EQ(o.filter, plain.filter);
}

TEST_P(EveryWay, GivesThePlainFileRun) {
  const Case &c = GetParam();
  Outcome plain = RunWay(Way::File, c.args, c.text);
  for (Way way : {Way::GzipFile, Way::MembersFile, Way::StdinPlain, Way::StdinGzip, Way::DevStdinPipe,
                  Way::BgzfFile, Way::StdinBgzf}) {
    SCOPED_TRACE(kWayNames[static_cast<int>(way)]);
    ExpectSameRun(RunWay(way, c.args, c.text), plain);
  }
  // BGZF data is decompressed on the run's threads.
  std::vector<std::string> threaded = {"-t", "4"};
  threaded.insert(threaded.end(), c.args.begin(), c.args.end());
  Outcome plainThreaded = RunWay(Way::File, threaded, c.text);
  for (Way way : {Way::BgzfFile, Way::StdinBgzf}) {
    SCOPED_TRACE(kWayNames[static_cast<int>(way)] + std::string(" with -t 4"));
    ExpectSameRun(RunWay(way, threaded, c.text), plainThreaded);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryWay, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The comparison above is only as strong as the plain runs it compares with:
// these are what the rules give for three of them.
TEST(PlainRuns, AreTheExpectedOnes) {
  Outcome empty = RunWay(Way::File, {"@"}, "");
  EXPECT_EQ(empty.run.err, "Error: FROM(=1) is too big!\n");
  EXPECT_EQ(empty.run.status, 6);
  Outcome notFasta = RunWay(Way::File, {"-fasta", "@"}, "ACGT\n>r\nACGT\n");
  EXPECT_EQ(notFasta.run.err,
            "Error: fasta file must start with '>'\n"
            "       A plain sequence file? Leave out -fasta.\n");
  EXPECT_EQ(notFasta.run.status, 15);
  Outcome windows = RunWay(Way::File, {"-fasta", "-win", "8", "@"}, Fixture("windows.fa"));
  EXPECT_EQ(windows.run.out, Banner() + Fixture("windows.txt"));
  EXPECT_EQ(windows.run.status, 0);
}

// A FASTA text whose gzip data is cut, damaged or followed by bytes that are
// no gzip member: the damage is found while the text is measured, before any
// window, so an XML report gets the closing form of a run that has not begun
// its results.
TEST(BrokenGzip, EndsTheRunWithItsOwnMessage) {
  std::string data = Gzip(Fixture("windows.fa") + kApprox);
  std::string corrupt = data;
  // The stored check value of the text, in the last eight bytes but four.
  corrupt[corrupt.size() - 6] ^= 0x55;
  std::string badBlock = data.substr(0, 10) + std::string(1, '\xff') + data.substr(11);
  std::string member = Gzip(">s\nACGT\n");
  std::string badMagic = member;
  badMagic[1] = '\x8c';
  // Data after complete members is another member or nothing at all.
  const std::string trailing = "Error: the gzip data of file '@' is corrupt (the data from byte offset " +
                               std::to_string(data.size()) + " on is not a gzip member)\n";
  struct Broken {
    const char *name;
    std::string bytes;
    std::string err;
  } cases[] = {
      {"truncated", data.substr(0, data.size() / 2), "Error: the gzip data of file '@' is truncated\n"},
      {"only the magic bytes", data.substr(0, 2), "Error: the gzip data of file '@' is truncated\n"},
      {"no trailer", data.substr(0, data.size() - 8), "Error: the gzip data of file '@' is truncated\n"},
      {"wrong check value", corrupt, "Error: the gzip data of file '@' is corrupt (incorrect data check)\n"},
      {"bad block type", badBlock, "Error: the gzip data of file '@' is corrupt (invalid block type)\n"},
      {"plain FASTA after the data", data + ">s\nACGT\n", trailing},
      {"a member with a bad magic number", data + badMagic + member, trailing},
      {"zero bytes after the data", data + std::string(4, '\0'), trailing},
      {"one byte after the data", data + "\x1f", trailing},
      {"a member cut short after a complete one", data + member.substr(0, 12),
       "Error: the gzip data of file '@' is truncated\n"},
  };
  for (const Broken &b : cases) {
    SCOPED_TRACE(b.name);
    std::string dir = MakeTempDir();
    WriteFile(dir + "/seq.fa.gz", b.bytes);
    RunResult r = RunQuarn({"-fasta", "-xmloutput", "out.xml", "seq.fa.gz"}, dir);
    EXPECT_EQ(r.status, 18);
    EXPECT_EQ(r.err, std::regex_replace(b.err, std::regex("@"), "seq.fa.gz"));
    EXPECT_EQ(r.out, Banner() + "error 18 is registered in xml file out.xml\n");
    std::string xml = ReadFile(dir + "/out.xml");
    EXPECT_NE(xml.find("</time>\n<errorcode>18</errorcode>\n</quarn>\n"), std::string::npos) << xml;
    RunResult piped = RunQuarnWithInput({"-fasta", "-"}, b.bytes, dir);
    EXPECT_EQ(piped.status, 18);
    EXPECT_EQ(piped.err, std::regex_replace(b.err, std::regex("@"), "-"));
  }
}

// BGZF data damaged in a block of its middle, cut, or followed by bytes
// that are no gzip member: the message and status are the ones of gzip data
// damaged alike, on one thread and on several. Some of these damages (the
// stated length of a block, its header flags) pass the CRC of the block's
// data.
TEST(BrokenBgzf, EndsTheRunAsBrokenGzipDoes) {
  std::string data = Bgzf(LargeFasta());
  std::vector<size_t> blocks = BgzfBlocks(data);
  ASSERT_GE(blocks.size(), 4u);
  size_t mid = blocks[blocks.size() / 2], next = blocks[blocks.size() / 2 + 1];
  auto damaged = [&](size_t at, char mask) {
    std::string d = data;
    d[at] = static_cast<char>(d[at] ^ mask);
    return d;
  };
  std::string badType = data;
  badType[mid + 18] = '\xff';  // the first deflate block of the middle one: an invalid type
  const std::string corrupt = "Error: the gzip data of file 'seq.fa.gz' is corrupt (";
  struct Broken {
    const char *name;
    std::string bytes;
    std::string err;
  } cases[] = {
      {"cut in a block", data.substr(0, mid + 100), "Error: the gzip data of file 'seq.fa.gz' is truncated\n"},
      {"bad block type", badType, corrupt + "invalid block type)\n"},
      {"wrong check value", damaged(next - 8, 0x55), corrupt + "incorrect data check)\n"},
      {"wrong stated length", damaged(next - 4, 0x01), corrupt + "incorrect length check)\n"},
      {"reserved header flag", damaged(mid + 3, 0x20), corrupt + "unknown header flags set)\n"},
      {"wrong length of the closing block", damaged(data.size() - 1, 0x01), corrupt + "incorrect length check)\n"},
      {"plain FASTA after the data", data + ">s\nACGT\n",
       corrupt + "the data from byte offset " + std::to_string(data.size()) + " on is not a gzip member)\n"},
  };
  for (const Broken &b : cases) {
    for (const char *threads : {"1", "4"}) {
      SCOPED_TRACE(b.name + std::string(", -t ") + threads);
      std::string dir = MakeTempDir();
      WriteFile(dir + "/seq.fa.gz", b.bytes);
      RunResult r = RunQuarn({"-t", threads, "-fasta", "seq.fa.gz"}, dir);
      EXPECT_EQ(r.status, 18);
      EXPECT_EQ(r.err, b.err);
      EXPECT_EQ(r.out, Banner());
    }
  }
}

}  // namespace
