// Each member of the head-search family and each hand-over, on windows laid
// out from a picture of their mismatch pairs; the expected records were
// worked out by hand from the pairs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "approximate/global_head.h"
#include "headsearch/headsearch.h"
#include "headsearch/window_picture.h"

using namespace testwin;

namespace {

struct MemberCase {
  const char *name;
  void (*member)();
  int k, p, n;
  std::vector<int> mismatches;  // mismatch pairs among 1..n-p
  int minBnd, head, maxBnd;
  std::vector<std::pair<int, int>> expected;  // (initPstn, endPstn)
};

std::vector<Rec> RunMember(const MemberCase &c) {
  Window w = MakeWindow(Layout(c.p, Pairs(c.n, c.p, c.mismatches)));
  BeginLevel(w, c.k, 2, c.n / 2);
  SetHead(c.minBnd, c.head, c.maxBnd, c.p);
  c.member();
  std::vector<Rec> got = TakeRecords();
  EndLevel();
  return got;
}

const MemberCase kCases[] = {
    // Split 0 recorded unconditionally, the walk down to pair 0, then one window.
    {"FreeToFastFree", FreeFindAllHeadGDR, 1, 3, 30, {4, 9, 12, 20}, -1, 10, 31,
     {{4, 15}, {0, 12}, {9, 23}}},
    // The window whose left bound is the head pair itself is the last one.
    {"FastFreeEndsAtHeadWindow", FreeFindAllHeadGDR, 1, 3, 30, {4, 8, 10, 17, 22}, -1, 10, 31,
     {{4, 13}, {0, 11}, {8, 20}, {10, 25}}},
    // A window shorter than 2p is passed over and the loop goes on.
    {"FastFreeSkipsShortWindow", FreeFindAllHeadGDR, 1, 4, 45, {3, 9, 12, 13, 25}, -1, 12, 40,
     {{3, 16}, {0, 13}, {12, 29}}},
    // r_1 < h + p: the splits of the first split point, then those of the head.
    {"FreeToHard", FreeFindAllHeadGDR, 1, 3, 30, {5, 7, 9, 15, 18}, -1, 10, 31,
     {{5, 12}, {0, 10}, {9, 21}, {7, 18}}},
    // The k-th right step crosses maxRepBnd: splits 1..k only.
    {"FreeToEasy", FreeFindAllHeadGDR, 2, 3, 30, {2, 4, 8, 16, 25}, -1, 10, 20,
     {{2, 19}, {0, 11}}},
    // The first right step crosses maxRepBnd: only split k.
    {"FindAllToEasyLastSplit", FindAllHeadGDR, 2, 3, 30, {6, 7, 8, 11, 24}, 5, 15, 25,
     {{6, 14}}},
    {"EasyStopsAtMinRepBnd", FindAllHeadGDR, 2, 3, 30, {4, 8, 11, 24}, 5, 15, 25, {}},
    // Split 0, the walk stopped by minRepBnd, one window before maxPrfEnd.
    {"FindAllToFast", FindAllHeadGDR, 1, 3, 35, {7, 12, 24, 26}, 5, 15, 30,
     {{7, 27}, {12, 29}}},
    // Second split point actHeadPstn = minRepBnd + 1 + 2p.
    {"FindAllToHard", FindAllHeadGDR, 1, 3, 35, {7, 10, 11, 16, 20}, 5, 15, 30,
     {{7, 14}, {11, 23}, {10, 19}}},
    {"HardToEasyRight", FindAllHeadGDR, 1, 3, 35, {7, 10, 11, 16, 20}, 5, 15, 22,
     {{7, 14}, {10, 19}}},
    {"HardSecondStageEmpty", FindAllHeadGDR, 1, 3, 35, {7, 10, 11, 16, 20}, 5, 15, 19,
     {{7, 14}}},
    // Left side matches down to minRepBnd: the search moves to B = r_0.
    {"FindAllToQuiteEasy", FindAllHeadGDR, 1, 3, 35, {3, 12, 14, 18, 22}, 5, 15, 30,
     {{14, 25}, {12, 21}}},
    {"QuiteEasyOnlyKnownSplit", FindAllHeadGDR, 1, 3, 35, {3, 12, 18, 22}, 5, 15, 30,
     {{12, 25}}},
    {"QuiteEasyRightStopsAtKnown", FindAllHeadGDR, 2, 3, 35, {3, 12, 14, 18}, 5, 15, 30, {}},
    {"QuiteEasyRightRecords", FindAllHeadGDR, 2, 3, 35, {3, 12, 13, 14, 18, 22}, 5, 15, 30,
     {{13, 25}, {12, 21}}},
    // r_0 = maxPrfEnd with the head pair as known pair: branch 4 at once.
    {"FreeToQuiteEasyFreeAtHead", FreeFindAllHeadGDR, 1, 3, 30, {1, 10, 15, 19}, 2, 10, 25,
     {{10, 22}}},
    {"QuiteEasyFreeToRight", FreeFindAllHeadGDR, 1, 3, 30, {1, 8, 9, 14, 17}, 2, 10, 25,
     {{8, 17}, {9, 20}}},
    {"QuiteEasyFreeSplits", FreeFindAllHeadGDR, 1, 3, 30, {1, 7, 9, 10, 14, 17}, 2, 10, 25,
     {{9, 17}, {10, 20}}},
    {"RightFreeToFastFree", RightFreeFindAllHeadGDR, 1, 3, 35, {5, 9, 14, 16, 20}, 3, 10, 30,
     {{5, 17}, {9, 19}}},
    // r_0 = maxPrfEnd with l_0 <= minRepBnd: no QuiteEasy for the bounded right side.
    {"LeftFreeReturnsAtMaxPrfEnd", LeftFreeFindAllHeadGDR, 1, 3, 30, {13}, 2, 10, 20, {}},
    {"LeftFreeToFast", LeftFreeFindAllHeadGDR, 1, 3, 30, {4, 8, 13, 14}, -1, 10, 20,
     {{4, 16}, {0, 11}, {8, 17}}},
    {"Brief", BriefFindAllHeadGDR, 1, 5, 30, {5, 7, 12, 16}, 4, 14, 24, {{7, 21}, {5, 17}}},
    {"BriefWalkStopsAtMinRepBnd", BriefFindAllHeadGDR, 1, 5, 30, {7, 12, 16}, 4, 14, 24,
     {{7, 21}}},
    {"BriefNothingWhenLeftMatches", BriefFindAllHeadGDR, 1, 5, 30, {3, 12, 16}, 4, 14, 24, {}},
    {"OnlyLeft", FindOnlyLeftHeadGDR, 1, 4, 30, {6, 12, 17, 18}, -1, 20, 23, {{12, 22}, {6, 21}}},
    {"OnlyLeftToEasy", FindOnlyLeftHeadGDR, 1, 4, 30, {6, 12, 17, 18}, -1, 20, 22, {{6, 21}}},
    {"OnlyLeftNothingWhenLeftMatches", FindOnlyLeftHeadGDR, 1, 4, 30, {6, 12, 17, 18}, 12, 20,
     23, {}},
    {"OnlyRight", FindOnlyRightHeadGDR, 1, 4, 35, {9, 10, 16, 20}, 8, 10, 30, {{9, 20}, {10, 24}}},
    {"OnlyRightToEasy", FindOnlyRightHeadGDR, 1, 4, 35, {5, 10, 16, 20}, 8, 10, 30, {{10, 24}}},
    {"OnlyRightEasyAfterFirstStep", FindOnlyRightHeadGDR, 2, 4, 35, {5, 10, 16, 20, 23}, 8, 10,
     30, {{10, 27}}},
    {"OnlyRightNothingWhenLeftMatches", FindOnlyRightHeadGDR, 1, 4, 35, {5, 16}, 8, 10, 30, {}},

    // Block-boundary members: no left bound; a walk ends at the window start.
    {"GlobalFreeWalkEndsAtPairZero", FreeFindAllGlobalHeadGDR, 2, 3, 35, {4, 8, 12, 15, 20, 24},
     0, 10, 31, {{4, 18}, {0, 15}, {8, 23}}},
    {"GlobalFindAllToHard", FindAllGlobalHeadGDR, 1, 3, 30, {2, 7, 9, 14, 17}, 0, 10, 25,
     {{2, 12}, {0, 10}, {9, 20}, {7, 17}}},
    {"GlobalHardToEasyRight", FindAllGlobalHeadGDR, 1, 3, 30, {2, 7, 9, 14, 17}, 0, 10, 19,
     {{2, 12}, {0, 10}, {7, 17}}},
    {"GlobalFindAllToFast", FindAllGlobalHeadGDR, 1, 3, 30, {2, 7, 19, 20}, 0, 10, 25,
     {{2, 22}, {0, 10}, {7, 23}}},
    {"GlobalOnlyLeft", FindOnlyLeftGlobalHeadGDR, 1, 4, 35, {6, 12, 17, 18}, 0, 20, 30,
     {{12, 22}, {6, 21}}},
    {"GlobalOnlyLeftToEasy", FindOnlyLeftGlobalHeadGDR, 2, 4, 30, {3, 9, 12, 17}, 0, 20, 23,
     {{3, 21}}},
    {"GlobalEasyEndsAtPairZero", FindOnlyLeftGlobalHeadGDR, 2, 4, 30, {12, 17}, 0, 20, 23, {}},

    // Window start: split 0 of the split point 0.
    {"Start", FindStartHeadGDR, 1, 3, 30, {5, 9}, 0, 0, 20, {{0, 12}}},
    {"StartTooShort", FindStartHeadGDR, 1, 3, 30, {1, 2}, 0, 0, 20, {}},
    {"StartReachesMaxRepBnd", FindStartHeadGDR, 1, 3, 30, {5, 19}, 0, 0, 20, {}},
    // Window end: split k of the mismatch pair n + 1 - p.
    {"Final", FindFinalHeadGDR0, 1, 3, 30, {10, 20}, 0, 31, 31, {{10, 31}}},
    {"FinalReachesPairZeroLast", FindFinalHeadGDR0, 1, 3, 30, {20}, 0, 31, 31, {{0, 31}}},
    {"FinalPairZeroTooEarly", FindFinalHeadGDR0, 1, 3, 30, {}, 0, 31, 31, {}},
    {"FinalWholeWindowFewerErrors", FindFinalHeadGDR1, 1, 3, 30, {20}, 0, 31, 31, {{0, 31}}},
    {"FinalWholeWindowNotReached", FindFinalHeadGDR1, 1, 3, 30, {10, 20}, 0, 31, 31,
     {{10, 31}}},
};

class Members : public testing::TestWithParam<MemberCase> {};

TEST_P(Members, RecordsWhatThePairsGive) {
  const MemberCase &c = GetParam();
  std::vector<Rec> want;
  for (auto [L, R] : c.expected) want.emplace_back(c.p, L, R);
  std::sort(want.begin(), want.end());
  testing::internal::CaptureStdout();
  std::vector<Rec> got = RunMember(c);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(got, want);
  // Whatever a member records is a repetition of its period with exactly k errors.
  Window w = MakeWindow(Layout(c.p, Pairs(c.n, c.p, c.mismatches)));
  std::vector<Rec> all = AllRepeats(w.s(), w.n, c.p, c.k);
  for (const Rec &r : got) {
    if (c.member == FindFinalHeadGDR1 && std::get<1>(r) == 0) continue;
    EXPECT_NE(std::find(all.begin(), all.end(), r), all.end());
  }
}

INSTANTIATE_TEST_SUITE_P(HeadSearch, Members, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FinalSearch, WholeWindowMessageNamesPeriodAndErrors) {
  for (auto [mm, text] : std::vector<std::pair<std::vector<int>, std::string>>{
           {{}, "of period 3 with 0 errors!!!\n"}, {{20}, "of period 3 with 1 errors!!!\n"}}) {
    MemberCase c{"", FindFinalHeadGDR1, 1, 3, 30, mm, 0, 31, 31, {}};
    testing::internal::CaptureStdout();
    RunMember(c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The input sequence is a globally-defined repeat " + text);
  }
}

}  // namespace
