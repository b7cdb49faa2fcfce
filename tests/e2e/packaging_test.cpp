// The long options that pipelines call: one version line, the help text with
// success, and the short help form keeping its status.
#include <gtest/gtest.h>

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

}  // namespace
