// Comparing the letters at two places of a text: eight letters at a time as
// one word, or sixteen at a time in a vector register where SSE2 is there.
// The searches' inner loops are made of these, so they are all inline.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 8 letters from p, as one word.
inline std::uint64_t Word8(const char *p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// For the XOR d != 0 of two words of 8 letters: the offset of the first
// (lowest-addressed) letter where they differ, and of the last.
inline int FirstDiffering(std::uint64_t d) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(d) >> 3;
  return std::countl_zero(d) >> 3;
}

inline int LastDiffering(std::uint64_t d) {
  if constexpr (std::endian::native == std::endian::little) return 7 - (std::countl_zero(d) >> 3);
  return 7 - (std::countr_zero(d) >> 3);
}

// The letters in common, up to 8, of two words of 8 letters, counted from
// their first letter upwards (AgreeFromFirst) or from their last letter
// downwards (AgreeFromLast).
inline int AgreeFromFirst(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t d = x ^ y;
  return d == 0 ? 8 : FirstDiffering(d);
}

inline int AgreeFromLast(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t d = x ^ y;
  return d == 0 ? 8 : 7 - LastDiffering(d);
}

// The agreement upwards of the letters from a and from b, past t letters
// known to agree: the smallest m in [t, lim) with a[m] != b[m], or lim when
// they agree throughout (t when t >= lim).  Eight letters are compared at a
// time while the whole word lies below lim, so that no letter from lim on is
// read.
inline int AgreeUp(const char *a, const char *b, int t, int lim) {
  for (; t + 8 <= lim; t += 8) {
    const std::uint64_t d = Word8(a + t) ^ Word8(b + t);
    if (d != 0) return t + FirstDiffering(d);
  }
  while (t < lim && a[t] == b[t]) ++t;
  return t;
}

// The same downwards: the smallest m in [t, lim) with a[-m] != b[-m], or lim.
// Reads a[-(lim - 1) .. -t] and the same of b at most.
inline int AgreeDown(const char *a, const char *b, int t, int lim) {
  for (; t + 8 <= lim; t += 8) {
    const std::uint64_t d = Word8(a - t - 7) ^ Word8(b - t - 7);
    if (d != 0) return t + 7 - LastDiffering(d);
  }
  while (t < lim && a[-t] == b[-t]) ++t;
  return t;
}

#if defined(__SSE2__)
// The 16 letters from p.
inline __m128i Load16(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

// The 16 bytes of v in the reverse order.
inline __m128i ReverseBytes16(__m128i v) {
  v = _mm_shuffle_epi32(v, 0x1b);                               // the four words of four bytes reversed
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xb1), 0xb1);  // the halves of each word swapped
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // the bytes of each half swapped
}
#endif

// Bit i set when a[i] == b[i], for i < 16.
inline unsigned EqualMask16(const char *a, const char *b) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(a), Load16(b))));
#else
  unsigned m = 0;
  for (int i = 0; i < 16; ++i) m |= static_cast<unsigned>(a[i] == b[i]) << i;
  return m;
#endif
}

// Bit i set when a[15 - i] == b[15 - i], for i < 16: the same 16 letters
// taken downwards from the last.
inline unsigned EqualMask16Down(const char *a, const char *b) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(ReverseBytes16(_mm_cmpeq_epi8(Load16(a), Load16(b)))));
#else
  unsigned m = 0;
  for (int i = 0; i < 16; ++i) m |= static_cast<unsigned>(a[15 - i] == b[15 - i]) << i;
  return m;
#endif
}
