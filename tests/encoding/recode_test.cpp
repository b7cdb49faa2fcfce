// Recoding of a window: codes, case, ambiguous bases and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/random.h"
#include "common/window.h"
#include "encoding/recode.h"

namespace {

// A framed window: two zero bytes, the letters, one zero byte.
struct Framed {
  std::vector<char> bytes;
  std::vector<unsigned char> codes;
  explicit Framed(const std::string &letters) : bytes(letters.size() + 3, 0), codes(letters.size() + 2, 9) {
    std::copy(letters.begin(), letters.end(), bytes.begin() + 2);
    seq_original = bytes.data() + 2;
    seq_original1 = bytes.data() + 1;
    seq_factor_copy = codes.data();
    seq_factor_copy[0] = 0;
    start_pstn = 0;
  }
  std::string letters() const { return std::string(bytes.data() + 2); }
  std::string codeString() const {
    std::string s;
    for (size_t i = 1; i + 1 < codes.size(); ++i) s += static_cast<char>('0' + codes[i]);
    return s;
  }
};

TEST(Recode, CodesAndCase) {
  struct Case {
    std::string in;
    bool capital;
    std::string letters, codes;
  } cases[] = {
      {"ACGT", true, "ACGT", "1234"},
      {"acgT", false, "acgt", "1234"},
      {"aCgTTa", true, "ACGTTA", "123441"},
      {"GATTACA", false, "gattaca", "3144121"},
  };
  for (const auto &c : cases) {
    Framed w(c.in);
    testing::internal::CaptureStdout();
    if (c.capital)
      RecodeCapSeq(static_cast<int>(c.in.size()));
    else
      RecodeSmalSeq(static_cast<int>(c.in.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.in;
    EXPECT_EQ(w.letters(), c.letters);
    EXPECT_EQ(w.codeString(), c.codes);
    EXPECT_EQ(w.codes.back(), 0) << "the byte after the window holds 0";
  }
}

// Replaces n-many ambiguous bases in a window of `length` letters, the
// ambiguous ones first.
std::string WithAmbiguous(int length, int ambiguous, char n) {
  std::string s(static_cast<size_t>(ambiguous), n);
  while (static_cast<int>(s.size()) < length) s += "ACGT"[s.size() % 4];
  return s;
}

TEST(Recode, AmbiguousBasesAreDrawnAndWarned) {
  for (char n : {'N', 'n'}) {
    Framed w(WithAmbiguous(20, 1, n));
    testing::internal::CaptureStdout();
    if (n == 'N')
      RecodeCapSeq(20);
    else
      RecodeSmalSeq(20);
    std::string out = testing::internal::GetCapturedStdout();
    const char *set = n == 'N' ? "ACGT" : "acgt";
    EXPECT_EQ(set[w.codes[1] - 1], w.letters()[0]) << "letter and code of a drawn base agree";
    EXPECT_EQ(out, std::string("Warning: symbols ") + n +
                       " in your sequence has been replaced randomly\nby {" + set[0] + "," +
                       set[1] + "," + set[2] + "," + set[3] +
                       "}. This might have created artefact repetitions.\n\n");
  }
  Framed five(WithAmbiguous(100, 5, 'N'));
  testing::internal::CaptureStdout();
  RecodeCapSeq(100);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(five.letters().find('N'), std::string::npos);
}

// Every byte value in the last of 40 letters: the ten letters of either case
// are taken, rewritten into the case of the first letter (an ambiguous one
// into one of its four), every other byte refuses the window.
TEST(Recode, EveryByteValue) {
  for (const char *first : {"A", "a"}) {
    const bool capital = first[0] == 'A';
    for (int b = 1; b < 256; ++b) {
      std::string window(39, first[0]);
      window += static_cast<char>(b);
      RandomDraws draws;
      const char lower = static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
      const bool letter = std::string("acgtn").find(lower) != std::string::npos;
      ASSERT_EQ(RecodeLetters(window.data(), 40, draws), letter) << b;
      if (!letter) continue;
      const std::string bases = capital ? "ACGT" : "acgt";
      if (lower == 'n')
        EXPECT_NE(bases.find(window[39]), std::string::npos) << b;
      else
        EXPECT_EQ(window[39], capital ? lower - 'a' + 'A' : lower) << b;
    }
  }
}

// RecodeLetters against the recoding of the window itself: the same letters
// and as many draws, on windows of either case with ambiguous bases up to
// the share allowed. With one ambiguous base more, RecodeLetters refuses the
// window at that base and leaves the letters from it on as they were.
TEST(Recode, LettersAsTheRecodingLeavesThem) {
  const struct {
    int length, ambiguous;
    bool taken;
  } cases[] = {{20, 1, true}, {19, 1, false}, {40, 2, true}, {40, 3, false}, {100, 5, true}, {100, 6, false}};
  std::mt19937 rng(7);
  for (const auto &c : cases)
    for (bool capital : {true, false}) {
      std::string s;
      for (int i = 0; i < c.length; ++i) s += "acgtACGT"[rng() % 8];
      s[0] = capital ? 'A' : 'a';
      size_t last = 0;  // the last ambiguous base
      for (int k = 0; k < c.ambiguous; ++k) {
        last = static_cast<size_t>(1 + k * (c.length - 1) / c.ambiguous);
        s[last] = "nN"[k % 2];
      }
      SCOPED_TRACE(s);
      std::string letters = s;
      RandomDraws draws;
      ASSERT_EQ(RecodeLetters(letters.data(), c.length, draws), c.taken);
      if (!c.taken) {
        EXPECT_EQ(letters.substr(last), s.substr(last));
        continue;
      }
      Framed w(s);
      threadDraws = RandomDraws{};
      testing::internal::CaptureStdout();
      if (capital)
        RecodeCapSeq(c.length);
      else
        RecodeSmalSeq(c.length);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(w.letters(), letters);
      EXPECT_EQ(threadDraws.Next(), draws.Next()) << "as many draws taken";
    }
}

TEST(RecodeDeath, TooManyAmbiguousBases) {
  EXPECT_EXIT(
      {
        Framed w(WithAmbiguous(19, 1, 'N'));
        RecodeCapSeq(19);
      },
      testing::ExitedWithCode(17), "Error: Too many N's in the window \\[1 : 19\\]");
  EXPECT_EXIT(
      {
        Framed w(WithAmbiguous(100, 6, 'n'));
        RecodeSmalSeq(100);
      },
      testing::ExitedWithCode(17), "Too many N's");
}

TEST(RecodeDeath, BadSymbolsAndZeroBytesAreBadLetters) {
  for (char bad : {'\r', ' ', '5', 'X'}) {
    EXPECT_EXIT(
        {
          Framed w(std::string("ACG") + bad + "T");
          start_pstn = 100;
          RecodeCapSeq(5);
        },
        testing::ExitedWithCode(16), "")
        << static_cast<int>(bad);
  }
  EXPECT_EXIT(
      {
        Framed w("ACGTACGT");
        w.bytes[2 + 3] = 0;
        RecodeCapSeq(8);
      },
      testing::ExitedWithCode(16), "");
}

}  // namespace
