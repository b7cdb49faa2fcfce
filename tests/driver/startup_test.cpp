#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/startup.h"
#include "support/run_quarn.h"

namespace {

// A whole-genome file is larger than an int can count: its size is clamped,
// not wrapped into a negative length.
TEST(ClampLength, KeepsSizesInRange) {
  EXPECT_EQ(ClampLength(0), 0);
  EXPECT_EQ(ClampLength(4639675), 4639675);
  EXPECT_EQ(ClampLength(2147483647LL), 2147483647);
  EXPECT_EQ(ClampLength(3221225472LL), 2147483647);
  EXPECT_EQ(ClampLength(1LL << 40), 2147483647);
}

const char kUsage[] =
    "Usage: quarn [ options ] { sequencefile | -s sequence }\n"
    "Try quarn -help\n";

// Every name of every integer option is known to the walk, takes a value,
// and is refused under the name it was given: below its least value (0 for
// the resolution, 1 for the others), and when the value is no number.
TEST(OptionNames, EveryIntegerOptionRefusesBadValuesUnderItsOwnName) {
  for (const char *name : {"-from", "-to", "-w", "-win", "-window", "-gaps", "-t", "-threads",
                           "-err", "-res", "-resolution", "-minp", "-minperiod", "-maxp",
                           "-maxperiod", "-minsize", "-maxsize"}) {
    const bool resolution = std::string(name).find("-res") == 0 || std::string(name) == "-err";
    RunResult r = RunQuarn({name, resolution ? "-1" : "0", "-s", "ACGT"});
    EXPECT_EQ(r.err, std::string("Error: Argument ") + name + (resolution ? " (=-1)" : " (=0)") +
                         " must be greater or equal to " + (resolution ? "0" : "1") + "!\n");
    EXPECT_EQ(r.status, 8) << name;
    r = RunQuarn({name, "x1", "-s", "ACGT"});
    EXPECT_EQ(r.err, std::string("Error: Argument ") + name + " (='x1') is not a number!\n");
    EXPECT_EQ(r.status, 8) << name;
  }
}

// Each -v flag sets its own level; the last one given counts.
TEST(OptionNames, VerboseLevelIsThatOfTheLastFlag) {
  struct Level {
    std::vector<std::string> flags;
    int level;
  };
  const Level kLevels[] = {{{"-v"}, 1}, {{"-vv"}, 2}, {{"-vvv"}, 3}, {{"-vvv", "-v"}, 1},
                           {{"-v", "-vv"}, 2}};
  // First written at levels 1, 2 and 3.
  const char *const kMarks[] = {"Resolution parameter is 0\n", "recoded seq: ",
                                "Length of input window : "};
  for (const Level &l : kLevels) {
    std::vector<std::string> args = l.flags;
    args.insert(args.end(), {"-s", "ACGTACGTACGTACGTACGGATCGATCGGATCGAT"});
    RunResult r = RunQuarn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int mark = 1; mark <= 3; ++mark)
      EXPECT_EQ(r.out.find(kMarks[mark - 1]) != std::string::npos, mark <= l.level)
          << l.flags.back() << " at level " << l.level << ", mark " << mark;
  }
}

// Whether an -o output takes standard output is decided before the banner,
// by a look at the command line that checks no value: up to the sequence,
// a flag is one argument and anything else two, known or not.
struct LookAheadCase {
  const char *name;
  std::vector<std::string> args;
  bool banner;  // standard output was not taken
  std::string err;
  int status;
};

void PrintTo(const LookAheadCase &c, std::ostream *os) { *os << c.name; }

class StandardOutputLookAhead : public ::testing::TestWithParam<LookAheadCase> {};

TEST_P(StandardOutputLookAhead, DecidesTheBanner) {
  const LookAheadCase &c = GetParam();
  RunResult r = RunQuarn(c.args);
  EXPECT_EQ(r.out.rfind(Banner(), 0) == 0, c.banner) << r.out;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

const std::string kUnknown = std::string("Error: unrecognized option : -foo.\n") + kUsage;

const LookAheadCase kLookAheadCases[] = {
    {"FlagIsOneArgument", {"-noprint", "-o", "bed=-", "-minperiod", "5", "-s", "ACGTACGT"}, false,
     "Processed sequence is too short\n\n", 0},
    {"UnknownOptionTakesTheNextArgument", {"-foo", "x", "-o", "bed=-", "in.fa"}, false, kUnknown,
     1},
    {"UnknownOptionHidesTheOutputAfterIt", {"-foo", "-o", "bed=-", "in.fa"}, true, kUnknown, 1},
    {"RefusedValueIsPassedOver", {"-res", "-1", "-o", "bed=-", "in.fa"}, false,
     "Error: Argument -res (=-1) must be greater or equal to 0!\n", 8},
    {"OutputAfterTheSequenceIsNoOption", {"-minperiod", "5", "-s", "ACGTACGT", "-o", "bed=-"}, true,
     "", 0},
    {"OutputAsTheLastPairLeavesNoInput", {"-o", "bed=-"}, false,
     std::string("Too few arguments\n") + kUsage, 1},
    {"HelpFirstComesBeforeTheOutputs", {"-h", "-o", "bed=-"}, true, "", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, StandardOutputLookAhead, ::testing::ValuesIn(kLookAheadCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
