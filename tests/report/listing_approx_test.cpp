#include "report/listing_approx.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "approximate/global_factors.h"
#include "approximate/mismatch.h"
#include "approximate/runs.h"
#include "common/params.h"
#include "common/window.h"
#include "report/check.h"
#include "report/score.h"
#include "support/rep_lists.h"

namespace {

// One listed line: start, end, length, period, error rate as printed.
using Line = std::tuple<int, int, int, int, std::string>;

class ApproxListing : public ::testing::Test {
 protected:
  void SetUp() override {
    minperiod = 1;
    minsize = 1;
    maxsize = 1000;
    minexponent = 1.0f;
    noprint = 1;
    xmloutput = 0;
    start_pstn = 0;
    nrRep = 0;
    LastWindow = 1;
    step = -1;
  }
  void TearDown() override {
    noprint = 0;
    minexponent = 1.0f;
    minsize = 1;
  }

  // Lists allReps (by period) for the current window and returns the lines.
  std::vector<Line> List(const std::map<int, std::vector<Rep>> &reps, int perBnd) {
    oldPerBnd = perBnd;
    allReps = NewListArray(oldPerBnd);
    for (const auto &[p, runs] : reps) allReps[p] = MakeList(runs);
    return ListAllReps();
  }

  // Lists what allReps holds.
  std::vector<Line> ListAllReps() {
    nrRep = 0;
    testing::internal::CaptureStdout();
    Per2InitLists();
    EXPECT_EQ(allReps, nullptr);
    showByInit();
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(initLists, nullptr);
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
      int s, e, len, p;
      float exponent;
      char score[16];
      if (std::sscanf(text.c_str(), "%d -> %d : %d <%d> [%f] %15s", &s, &e, &len, &p, &exponent, score) == 6)
        lines.emplace_back(s, e, len, p, score);
    }
    EXPECT_EQ(static_cast<int>(lines.size()), nrRep);
    return lines;
  }
};

TEST_F(ApproxListing, ByStartThenPeriodWithErrorRates) {
  // 50 letters: period 5 with one substitution at 26 inside 21..35.
  std::string text = std::string(20, 'A') + "ACGTAACGTAACCTAACGTA" + std::string(10, 'A');
  TestWindow window(text);
  std::vector<Line> lines = List({{3, {{3, 12, 21}}}, {5, {{5, 21, 36}}}, {7, {{7, 12, 20}}}, {1, {{1, 1, 21}, {1, 41, 51}}}}, 8);
  EXPECT_EQ(lines, (std::vector<Line>{{1, 20, 20, 1, "0.000"},
                                      {12, 20, 9, 3, "0.000"},
                                      {12, 19, 8, 7, "0.000"},
                                      {21, 35, 15, 5, "0.100"},
                                      {41, 50, 10, 1, "0.000"}}));
}

TEST_F(ApproxListing, SizeAndExponentBounds) {
  TestWindow window(std::string(100, 'A'));
  minexponent = 8.0f;
  EXPECT_EQ(List({{4, {{4, 1, 31}}}}, 5), (std::vector<Line>{}));
  minexponent = 1.0f;
  minsize = 13;
  EXPECT_EQ(List({{4, {{4, 1, 13}, {4, 20, 33}}}}, 5), (std::vector<Line>{{20, 32, 13, 4, "0.000"}}));
}

TEST_F(ApproxListing, WalksTheStartsOfTheWindow) {
  // Last window of 100 letters, minperiod 1: starts 1 to 99.
  TestWindow window(std::string(100, 'A'));
  EXPECT_EQ(List({{1, {{1, 99, 101}}}}, 2), (std::vector<Line>{{99, 100, 2, 1, "0.000"}}));
  EXPECT_EQ(maxInitPstn, 99);
  // A window that is not the last: starts up to oldPerBnd + step; a run
  // starting beyond has no list and is released unlisted.
  LastWindow = 0;
  step = 50;
  EXPECT_EQ(List({{4, {{4, 55, 70}, {4, 56, 80}}}}, 5), (std::vector<Line>{{55, 69, 15, 4, "0.000"}}));
  EXPECT_EQ(maxInitPstn, 55);
  EXPECT_EQ(List({}, 5), (std::vector<Line>{}));
}

TEST_F(ApproxListing, LevelStagesHandOverTheirBounds) {
  // Six copies of ACGTC at 6..35 with a substitution at 20, between flanks
  // that break the period: the repetition's bounding mismatches are 5 and 36.
  std::string text = "GGGGG" + std::string("ACGTCACGTCACGTCACGTCACGTCACGTC") + "TTTTT";
  text[19] = 'G';
  TestWindow window(text);
  minPer = 2;
  maxNumErr = 1;
  maxperiod = 20;
  actPerBnd = 6;
  perLists = NewListArray(actPerBnd);
  perLists[5] = MakeList({{5, 5, 36}});
  FindAllRuns();
  CheckQuarnPeriod();
  CheckRepeatScore();
  oldPerBnd = 3;
  allReps = NewListArray(oldPerBnd);
  AddNewReps();
  EXPECT_EQ(oldPerBnd, 6);
  // 1 counted mismatch over 25 pairs.
  EXPECT_EQ(ListAllReps(), (std::vector<Line>{{6, 35, 30, 5, "0.040"}}));
  maxperiod = -1;
}

}  // namespace
