// The letter-compare kernels against a byte-by-byte loop: agreements up and
// down for the lengths around the word and vector sizes, with the first
// mismatch at every offset, on buffers that end exactly where the reads may
// end (the sanitizer build catches a read past them); the word and the
// sixteen-letter masks for differences at every place.
#include "common/compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

int NaiveUp(const char *a, const char *b, int t, int lim) {
  for (; t < lim; ++t)
    if (a[t] != b[t]) return t;
  return t;
}

int NaiveDown(const char *a, const char *b, int t, int lim) {
  for (; t < lim; ++t)
    if (a[-t] != b[-t]) return t;
  return t;
}

// A heap buffer of exactly n letters (one when n is 0, never read then).
std::unique_ptr<char[]> Exact(const std::string &letters) {
  auto p = std::make_unique<char[]>(letters.empty() ? 1 : letters.size());
  std::copy(letters.begin(), letters.end(), p.get());
  return p;
}

TEST(LetterCompare, AgreementsMatchAByteLoop) {
  const int lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 64, 65};
  // Letter pairs whose XOR sets the lowest, a middle or the highest bit.
  const char differing[][2] = {{'a', 'c'}, {'A', 'a'}, {'g', 't'}, {'\x80', '\x00'}, {'\xff', '\x7f'}};
  std::mt19937 rng(11);
  for (int lim : lengths) {
    const std::string base = [&] {
      std::string s;
      for (int i = 0; i < lim; ++i) s += "acgt"[rng() % 4];
      return s;
    }();
    // -1: no mismatch at all; else the first at m, and a second one later.
    for (int m = -1; m < lim; ++m) {
      std::string a = base, b = base;
      if (m >= 0) {
        const auto &d = differing[static_cast<size_t>(m) % 5];
        a[static_cast<size_t>(m)] = d[0];
        b[static_cast<size_t>(m)] = d[1];
        if (m + 3 < lim) b[static_cast<size_t>(m) + 3] = 'x';
      }
      auto pa = Exact(a), pb = Exact(b);
      // Upwards from the start of a and b; downwards from the last letter of
      // the same letters reversed, so that offset t is again letter t.
      std::string ra(a.rbegin(), a.rend()), rb(b.rbegin(), b.rend());
      auto qa = Exact(ra), qb = Exact(rb);
      const char *da = qa.get() + (lim > 0 ? lim - 1 : 0), *db = qb.get() + (lim > 0 ? lim - 1 : 0);
      for (int t : {0, 1, 8, 9}) {
        if (t > lim) continue;
        SCOPED_TRACE("lim=" + std::to_string(lim) + " mismatch=" + std::to_string(m) + " t=" + std::to_string(t));
        EXPECT_EQ(AgreeUp(pa.get(), pb.get(), t, lim), NaiveUp(pa.get(), pb.get(), t, lim));
        EXPECT_EQ(AgreeDown(da, db, t, lim), NaiveDown(da, db, t, lim));
      }
    }
  }
  // A limit at or below the start reads nothing and gives the start back.
  const char one[1] = {'a'}, other[1] = {'c'};
  EXPECT_EQ(AgreeUp(one, other, 0, 0), 0);
  EXPECT_EQ(AgreeDown(one, other, 0, -3), 0);
  EXPECT_EQ(AgreeUp(one, other, 5, 2), 5);
}

// Words whose letters differ at places i <= j, in the highest bit at i and
// a lower one at j; equal words when i is 8.
TEST(LetterCompare, WordsDifferingAtEveryPlace) {
  for (int i = 0; i <= 8; ++i)
    for (int j = i; j <= 8; ++j) {
      if ((i == 8) != (j == 8)) continue;
      char x[8], y[8];
      for (int k = 0; k < 8; ++k) x[k] = y[k] = "acgt"[k % 4];
      if (j < 8) y[j] = static_cast<char>(x[j] ^ (1 << (j % 7)));
      if (i < 8) y[i] = static_cast<char>(x[i] ^ 0x80);
      SCOPED_TRACE("i=" + std::to_string(i) + " j=" + std::to_string(j));
      const int fromFirst = i, fromLast = j < 8 ? 7 - j : 8;
      EXPECT_EQ(AgreeFromFirst(Word8(x), Word8(y)), fromFirst);
      EXPECT_EQ(AgreeFromLast(Word8(x), Word8(y)), fromLast);
      if (i < 8) {
        const std::uint64_t d = Word8(x) ^ Word8(y);
        EXPECT_EQ(FirstDiffering(d), i);
        EXPECT_EQ(LastDiffering(d), j);
      }
    }
}

TEST(LetterCompare, SixteenLetterMasks) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 400; ++trial) {
    // Two letters only, so that about half the places agree; now and then
    // all of them, or none.
    std::string a(16, 'a'), b(16, 'a');
    for (int i = 0; i < 16; ++i) {
      a[static_cast<size_t>(i)] = "ac"[rng() % 2];
      b[static_cast<size_t>(i)] = trial % 50 == 0 ? a[static_cast<size_t>(i)] : "ac"[rng() % 2];
    }
    if (trial % 50 == 1) b = std::string(16, 'g');
    auto pa = Exact(a), pb = Exact(b);
    unsigned up = 0, down = 0;
    for (int i = 0; i < 16; ++i) {
      up |= static_cast<unsigned>(a[static_cast<size_t>(i)] == b[static_cast<size_t>(i)]) << i;
      down |= static_cast<unsigned>(a[static_cast<size_t>(15 - i)] == b[static_cast<size_t>(15 - i)]) << i;
    }
    ASSERT_EQ(EqualMask16(pa.get(), pb.get()), up) << a << " " << b;
    ASSERT_EQ(EqualMask16Down(pa.get(), pb.get()), down) << a << " " << b;
  }
}

}  // namespace
