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
  EXPECT_EQ(r.out, "quarn " QUARN_VERSION "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(LongOptions, HelpIsTheHelpTextWithSuccess) {
  RunResult shortForm = RunQuarn({"-h"});
  RunResult longForm = RunQuarn({"--help"});
  ASSERT_EQ(shortForm.status, 1);
  ASSERT_EQ(shortForm.out.compare(0, Banner().size(), Banner()), 0);
  EXPECT_EQ(longForm.out, shortForm.out.substr(Banner().size()));
  EXPECT_EQ(longForm.err, "");
  EXPECT_EQ(longForm.status, 0);
}

TEST(LongOptions, OnlyAsFirstArgument) {
  RunResult r = RunQuarn({"-v", "--version"});
  EXPECT_EQ(r.err, "Error: Cannot open file '--version'!\n");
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
    std::string name = line.substr(2, line.find(' ', 1) - 2);
    options += 1;
    bool named = page.str().find("\\-" + name + " ") != std::string::npos ||
                 page.str().find("\\-" + name + "\n") != std::string::npos;
    EXPECT_TRUE(named) << name;
  }
  EXPECT_GT(options, 10);
}

}  // namespace
