// The long options that pipelines call: one version line, the help text with
// success, and the short help form keeping its status.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_quarn.h"

namespace {

TEST(LongOptions, VersionIsOneLineWithoutBanner) {
  RunResult r = RunQuarn({"--version"});
  // The literals around QUARN_VERSION join into one string at compile time, and comparing the
  // whole output leaves no room for a banner or a second line.
  EXPECT_EQ(r.out, "quarn " QUARN_VERSION "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// --help is the text of -h without the banner, with lines on the defaults
// and limits between the options and the example, each within 80 columns.
TEST(LongOptions, HelpIsTheHelpTextWithDetailsAndSuccess) {
  RunResult shortForm = RunQuarn({"-h"});
  RunResult longForm = RunQuarn({"--help"});
  ASSERT_EQ(shortForm.status, 1);
  // Asserted, not expected, because the next line cuts off Banner().size() characters and is only
  // meaningful when the banner is really there.
  ASSERT_EQ(shortForm.out.compare(0, Banner().size(), Banner()), 0);
  std::string text = shortForm.out.substr(Banner().size());
  size_t example = text.rfind("\nExample:\n");
  ASSERT_NE(example, std::string::npos);
  // Keeps the unsigned subtraction below from wrapping to a huge value, and demands that --help
  // adds something.
  ASSERT_GT(longForm.out.size(), text.size());
  size_t added = longForm.out.size() - text.size();
  // The added block must sit exactly at the example. With 1000 characters in text, the example at
  // 800 and 1300 in the long form, added is 300: the first 800 characters match, and the long form
  // from 1100 on equals text from 800 on.
  EXPECT_EQ(longForm.out.substr(0, example), text.substr(0, example));
  EXPECT_EQ(longForm.out.substr(example + added), text.substr(example));
  std::istringstream details(longForm.out.substr(example, added));
  std::string line;
  while (std::getline(details, line)) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_NE(longForm.out.find("TMPDIR"), std::string::npos);
  EXPECT_EQ(longForm.err, "");
  EXPECT_EQ(longForm.status, 0);
}

TEST(LongOptions, OnlyAsFirstArgument) {
  // Once another option comes first, --version is taken as the sequence file's name, hence the
  // open error.
  RunResult r = RunQuarn({"-v", "--version"});
  EXPECT_EQ(r.err,
            "Error: Cannot open file '--version': No such file or directory\n"
            "       The sequence file must be the last argument, after the options.\n");
  EXPECT_EQ(r.status, 3);
}

TEST(ManualPage, NamesEveryOptionOfTheHelpText) {
  std::ifstream in(QUARN_MANPAGE);
  std::stringstream page;
  page << in.rdbuf();
  std::istringstream help(RunQuarn({"--help"}).out);
  std::string line;
  int options = 0;
  while (std::getline(help, line)) {
    if (line.size() < 2 || line[0] != ' ' || line[1] != '-') continue;
    // For " -win N" the search from index 1 finds the blank at 5, so substr(2, 3) gives "win".
    // Without a later blank, find returns npos and substr takes the rest of the line.
    std::string name = line.substr(2, line.find(' ', 1) - 2);
    options += 1;
    // The page writes an option's hyphen as \-. The blank or newline after the name stops a short
    // option from matching the start of a longer one.
    bool named = page.str().find("\\-" + name + " ") != std::string::npos ||
                 page.str().find("\\-" + name + "\n") != std::string::npos;
    EXPECT_TRUE(named) << name;
  }
  // Without this the test would pass if no help line were recognised as an option.
  EXPECT_GT(options, 10);
}

// A few megabases of random letters in three records.
std::string LargeFasta(const std::string &dir) {
  std::string path = dir + "/large.fa", text;
  // A fixed seed makes the file the same on every run; the unsigned arithmetic below wraps by
  // definition.
  unsigned state = 12345;
  for (int record = 0; record < 3; ++record) {
    text += ">r" + std::to_string(record) + "\n";
    for (int i = 0; i < 1200000; ++i) {
      state = state * 1103515245u + 12345u;
      text += "ACGT"[(state >> 16) & 3];
      if (i % 60 == 59) text += '\n';
    }
    text += '\n';
  }
  WriteFile(path, text);
  return path;
}

// Runs `args` with standard error on a pseudo-terminal and standard output
// in dir/out; returns what the terminal received.
std::string UnderTerminal(const std::string &dir, const std::string &args) {
  std::string command = std::string(QUARN_BINARY) + " " + args + " > " + dir + "/out";
  int status = 0;
  // The redirection inside the quotes takes only standard output off the terminal that script
  // provides. The single quotes mean that args must not contain one.
  RunShell("cd " + dir + " && script -q -c '" + command + "' terminal.log > /dev/null 2>&1", &status);
  return ReadFile(dir + "/terminal.log");
}

TEST(Progress, LineOnATerminalOnlyAndOutputUnchanged) {
  std::string dir = MakeTempDir();
  std::string input = LargeFasta(dir);
  for (const char *threads : {"1", "4"}) {
    std::string args = std::string("-fasta -win 100000 -noprint -t ") + threads + " " + input;
    std::string terminal = UnderTerminal(dir, args);
    // Carriage return and ESC[K go back to the line's start and erase it, so each update replaces
    // the previous one.
    EXPECT_NE(terminal.find("\r\033[Kquarn: 1 record, "), std::string::npos) << threads;
    EXPECT_NE(terminal.find(" Mb read, "), std::string::npos) << threads;
    EXPECT_NE(terminal.find(" MB of input ("), std::string::npos) << threads;
    RunResult plain = RunQuarn({"-fasta", "-win", "100000", "-noprint", "-t", threads, input});
    EXPECT_EQ(ReadFile(dir + "/out"), plain.out) << threads;
    EXPECT_EQ(plain.err, "") << threads;
  }
  std::string terminal = UnderTerminal(dir, "-quiet -fasta -win 100000 -noprint " + input);
  EXPECT_EQ(terminal.find("quarn: "), std::string::npos);
}

}  // namespace
