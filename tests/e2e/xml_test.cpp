// The XML report end to end: the document order, the parameter block, the
// three closing forms, escaping of input text, and well-formedness as a real
// parser sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

// The time element holds the placeholder that RunXml puts in place of the real stamp, so this
// prefix can be compared byte for byte.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quarn>\n<time>TIME</time>\n";

struct XmlRun {
  RunResult run;
  std::string xml;  // the report, its time stamp replaced by TIME
  // True when xmllint exits with 0; a shell that cannot find xmllint also leaves it false.
  bool wellFormed;
};

// Runs quarn with -xmloutput out.xml in a fresh directory; "@" in `args`
// stands for the path of a file holding `file`.
XmlRun RunXml(std::vector<std::string> args, const std::string &file = "") {
  std::string dir;
  // The report option goes in front because args may end in the input path or in the letters after
  // -s.
  args.insert(args.begin(), {"-xmloutput", "out.xml"});
  RunResult run = RunQuarnOnFile(args, file, &dir);
  XmlRun r{run, ReadFile(dir + "/out.xml"), false};
  // The time stamp is the ctime form: weekday, month, day, hh:mm:ss, year, line feed.
  static const std::regex stamp(
      "<time>[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n</time>");
  // A stamp of another form is not replaced, and the comparison with kHead then fails.
  std::string replaced = std::regex_replace(r.xml, stamp, "<time>TIME</time>");
  r.xml = replaced;
  // The parser reads the file on disk, with its real time stamp, not the masked text in r.xml.
  std::string cmd = "xmllint --noout " + dir + "/out.xml 2>/dev/null";
  r.wellFormed = std::system(cmd.c_str()) == 0;
  return r;
}

// `input` brings its own tabs and line feeds. The values for err, from, minsize and minexponent
// are fixed, so this fits runs that leave those at their defaults. In these tests -1 stands for a
// limit that was not given. The text ends with results opened; the caller appends what closes it.
std::string Params(const std::string &input, int to, int win, int maxsize, int minperiod,
                   int maxperiod) {
  return "<parameters>\n" + input + "\t<err>0</err>\n\t<from>1</from>\n\t<to>" +
         std::to_string(to) + "</to>\n\t<win>" + std::to_string(win) +
         "</win>\n\t<minsize>1</minsize>\n\t<maxsize>" + std::to_string(maxsize) +
         "</maxsize>\n\t<minperiod>" + std::to_string(minperiod) + "</minperiod>\n\t<maxperiod>" +
         std::to_string(maxperiod) +
         "</maxperiod>\n\t<minexponent>1.00</minexponent>\n</parameters>\n<results>\n";
}

// A finished window without repetitions; both bounds are 1-based and inclusive.
std::string Window(int a, int b) {
  return "<window>\n<windowstart>" + std::to_string(a) + "</windowstart>\n<windowend>" +
         std::to_string(b) + "</windowend>\n</window>\n";
}

const char kEnd0[] = "</results>\n<errorcode>0</errorcode>\n</quarn>\n";
const char kWritten[] = "results in xml format are written in file out.xml\n";

// With -win 5 a window spans 10 letters and starts 5 after the one before, so 25 letters give
// 1-10, 6-15, 11-20 and 16-25. The report shows 12 for maxperiod although 20 is passed.
TEST(Xml, CommandLineDocumentClosesEveryWindow) {
  std::string seq = "ACGTACGTACGTACGTACGTACGTA";
  XmlRun r = RunXml({"-win", "5", "-minperiod", "6", "-maxperiod", "20", "-s", seq});
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.xml, kHead +
                       Params("\t<type-of-input>command line</type-of-input>\n"
                              "\t<input-sequence>\n\t" + seq + "\n\t</input-sequence>\n",
                              -1, 5, -1, 6, 12) +
                       Window(1, 10) + Window(6, 15) + Window(11, 20) + Window(16, 25) + kEnd0);
  // One message for each of the four windows expected above.
  std::string tooShort;
  for (int i = 0; i < 4; ++i) tooShort += "Processed sequence is too short\n\n";
  EXPECT_EQ(r.run.out, Banner() + tooShort + kWritten);
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, FastaRecordsAndEscapedNames) {
  // The report gives 5000000 for the larger -win passed here. -to 6 cuts the first record's 8
  // letters to 1-6, while the second ends at its own length, 3. The blanks before the first name
  // are dropped.
  XmlRun r = RunXml({"-fasta", "-to", "6", "-win", "6000000", "-maxsize", "50", "-minperiod", "5",
                     "@"},
                    ">  a&b<c>\nACGTACGT\n>plain\nACG\n");
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.xml, kHead +
                       Params("\t<type-of-input>file in fasta format</type-of-input>\n", 6,
                              5000000, 50, 5, -1) +
                       "<sequence-name>a&amp;b&lt;c&gt;</sequence-name>\n<repetitions>\n" +
                       Window(1, 6) + "</repetitions>\n<sequence-name>plain</sequence-name>\n" +
                       "<repetitions>\n" + Window(1, 3) + "</repetitions>\n" + kEnd0);
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, PlainFileHasNoRepetitionsElement) {
  XmlRun r = RunXml({"-minperiod", "5", "@"}, "ACGTAC\n");
  // The window stands directly under results, with no sequence name around it, and the line feed
  // is not counted: 7 bytes, 6 letters.
  EXPECT_EQ(r.xml, kHead + Params("\t<type-of-input>file in plain format</type-of-input>\n", -1, -1,
                                  -1, 5, -1) +
                       Window(1, 6) + kEnd0);
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, HeadTrailerBeforeResults) {
  // Position 9 lies beyond the 4 letters, and the run ends before the parameter block is written,
  // so the trailer has just quarn to close.
  XmlRun r = RunXml({"-from", "9", "-s", "ACGT"});
  EXPECT_EQ(r.run.status, 6);
  // The conversion is needed because two character arrays cannot be joined with +; elsewhere
  // Params already supplies a string.
  EXPECT_EQ(r.xml, std::string(kHead) + "<errorcode>6</errorcode>\n</quarn>\n");
  EXPECT_EQ(r.run.out, Banner() + "error 6 is registered in xml file out.xml\n");
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, ResultsTrailerForFastaWithoutName) {
  // The parameters are written and results is open when the missing header is found, but no record
  // has begun, so no repetitions element needs closing.
  XmlRun r = RunXml({"-fasta", "@"}, "ACGT\n");
  EXPECT_EQ(r.run.status, 15);
  EXPECT_EQ(r.xml, kHead + Params("\t<type-of-input>file in fasta format</type-of-input>\n", -1, -1,
                                  -1, 1, -1) +
                       "</results>\n<errorcode>15</errorcode>\n</quarn>\n");
  // A failure after results is opened is announced with the same line as a success, unlike error 6
  // above.
  EXPECT_EQ(r.run.out, Banner() + kWritten);
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, WindowTrailerClosesTheRecord) {
  // The message is expected on both streams; on standard output it comes before the line naming
  // the report.
  const std::string kBadX =
      "Error: input sequence has incorrect symbol X at position 5 of sequence 'r'\n"
      "       Only the letters A, C, G, T and N are read, in either case.\n";
  // X is letter 5 of 9. The window's bounds are already written when it is refused, so the trailer
  // closes window, repetitions and results, in that order.
  XmlRun r = RunXml({"-fasta", "@"}, ">r\nACGTXACGT\n");
  EXPECT_EQ(r.run.status, 16);
  EXPECT_EQ(r.xml, kHead + Params("\t<type-of-input>file in fasta format</type-of-input>\n", -1, -1,
                                  -1, 1, -1) +
                       "<sequence-name>r</sequence-name>\n<repetitions>\n<window>\n"
                       "<windowstart>1</windowstart>\n<windowend>9</windowend>\n"
                       "</window>\n</repetitions>\n</results>\n<errorcode>16</errorcode>\n</quarn>\n");
  EXPECT_EQ(r.run.out, Banner() + kBadX + kWritten);
  EXPECT_EQ(r.run.err, kBadX);
  EXPECT_TRUE(r.wellFormed);
}

TEST(Xml, CommandLineSequenceIsEscaped) {
  // The & is refused as a letter, yet the parameter block has already echoed the whole input, so
  // it must be escaped there.
  XmlRun r = RunXml({"-s", "AC&<GT"});
  EXPECT_EQ(r.run.status, 16);
  EXPECT_NE(r.xml.find("\t<input-sequence>\n\tAC&amp;&lt;GT\n\t</input-sequence>\n"),
            std::string::npos);
  // Command line input has no repetitions element, so results closes right after the window.
  EXPECT_NE(r.xml.find("</window>\n</results>\n<errorcode>16</errorcode>\n</quarn>\n"),
            std::string::npos);
  EXPECT_TRUE(r.wellFormed);
}

}  // namespace
