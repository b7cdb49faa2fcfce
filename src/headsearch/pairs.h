// Mismatch pairs of the head searches: the pair (x, x + q) of the window
// letters seq_working_copy is a mismatch pair when its letters differ.  The
// zero bytes around the window end every agreement.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "common/compare.h"
#include "common/window.h"

// The rest of MatchUp and MatchDown past t agreeing letters; past a first
// agreeing word of eight they go through the remembered runs of the
// stage.
[[gnu::noinline]] int MatchUpFrom(const char *s, int a, int b, int t);
[[gnu::noinline]] int MatchDownFrom(const char *s, int a, int b, int t);

// Length of the agreement between the letters from a and from b upwards
// (a < b): the smallest t >= 0 with s[a + t] != s[b + t].  The first eight
// letters are compared here, as one word, while both reads stay inside the
// window and the zero after it.
inline int MatchUp(const char *s, int a, int b) {
  if (b + 7 <= lenWrd + 1) {
    const std::uint64_t d = Word8(s + a) ^ Word8(s + b);
    if (d != 0) return FirstDiffering(d);
    return MatchUpFrom(s, a, b, 8);
  }
  return MatchUpFrom(s, a, b, 0);
}

// The same downwards: the smallest t >= 0 with s[a - t] != s[b - t], the
// reads staying at or above the zero at -1.
inline int MatchDown(const char *s, int a, int b) {
  if (a - 7 >= -1) {
    const std::uint64_t d = Word8(s + a - 7) ^ Word8(s + b - 7);
    if (d != 0) return 7 - LastDiffering(d);
    return MatchDownFrom(s, a, b, 8);
  }
  return MatchDownFrom(s, a, b, 0);
}

// Bit i set when s[a + i] != s[b + i], for i < 16.
inline unsigned DifferingPairs16(const char *s, int a, int b) { return ~EqualMask16(s + a, s + b) & 0xffffu; }

// Bit i set when s[a + 15 - i] != s[b + 15 - i], for i < 16: the pairs
// downwards from a + 15.
inline unsigned DifferingPairsDown16(const char *s, int a, int b) {
  return ~EqualMask16Down(s + a, s + b) & 0xffffu;
}

// True when split point c of period p records nothing: l_0..l_k and
// r_0..r_k lie in the sixteen pairs on each side of it, and split i, which
// spans r_(k-i) - l_i pairs, is never more than p pairs long.  l_0 and r_k
// are left in `l0` and `rk`.
// `k` is an int or, for a loop unrolled, a std::integral_constant.
template <class K>
inline bool QuietSplitAt(const char *s, int c, int p, K k, int &l0, int &rk) {
  if (c - 15 < 0 || c + p + 16 > lenWrd + 1 || static_cast<unsigned>(k) > 15u) return false;
  const unsigned r = DifferingPairs16(s, c + 1, c + 1 + p), below = DifferingPairs16(s, c - 15, c - 15 + p);
  unsigned rr = r, ll = below;
  for (int i = 0; i < k; ++i) {
    rr &= rr - 1;
    ll &= ll - 1;
  }
  if (rr == 0 || ll == 0) return false;
  l0 = c - 15 + 31 - std::countl_zero(below);
  rk = c + 1 + std::countr_zero(rr);
  // Every split spans at most r_k - l_k pairs, and l_k is at least c - 15.
  if (rk - (c - 15) <= p) return true;
  unsigned l = DifferingPairsDown16(s, c - 15, c - 15 + p);  // bit i: pair c - i
  ll = l;
  for (int i = 0; i < k; ++i) ll &= ll - 1;
  if (rk - (c - std::countr_zero(ll)) <= p) return true;
  int up[16];  // r_j - c - 1
  rr = r;
  for (int j = 0; j <= k; ++j) {
    up[j] = std::countr_zero(rr);
    rr &= rr - 1;
  }
  for (int i = 0; i <= k; ++i) {
    if (1 + up[k - i] + std::countr_zero(l) > p) return false;
    l &= l - 1;
  }
  return true;
}

template <class K>
inline bool QuietSplit(const char *s, int c, int p, K k) {
  int l0, rk;
  return QuietSplitAt(s, c, p, k, l0, rk);
}

// True when the sliding windows of split point c record nothing: a window
// (u_m, u_(k+1+m)) of the right mismatch pairs u_0 < u_1 < ... from pair
// c + 1, m <= k, records only when it spans more than p pairs. All of
// u_0..u_(2k+1) must lie in the 32 pairs from c + 1; from p = 31 on, p
// spans any two of them.
template <class K>
inline bool QuietSlide(const char *s, int c, int p, K k) {
  if (c + p + 32 > lenWrd + 1 || static_cast<unsigned>(k) > 15u) return false;
  unsigned m = DifferingPairs16(s, c + 1, c + 1 + p) | DifferingPairs16(s, c + 17, c + 17 + p) << 16;
  if (p >= 31) {
    for (int i = 0; i < 2 * k + 1; ++i) m &= m - 1;
    return m != 0;
  }
  int u[32];  // u_j - c - 1
  for (int j = 0; j <= 2 * k + 1; ++j) {
    if (m == 0) return false;
    u[j] = std::countr_zero(m);
    m &= m - 1;
  }
  for (int i = 0; i <= k; ++i)
    if (u[k + 1 + i] - u[i] > p) return false;
  return true;
}

// True when a first stage at split point c records nothing: c itself
// records nothing, l_0 lies above `low`, and either the stage goes on to
// the Hard continuation (r_k short of prfLimit and of maxRepBnd) with the
// second split point A quiet too, or what follows is at most the splits of
// c and its sliding windows, which record nothing either.
template <class K>
inline bool QuietFirstStage(const char *s, int c, int A, int p, K k, int low, int prfLimit, int hi) {
  int l0, rk;
  if (!QuietSplitAt(s, c, p, k, l0, rk) || l0 <= low) return false;
  if (rk + p < prfLimit && rk + p < hi) return QuietSplit(s, A, p, k);
  return QuietSlide(s, c, p, k);
}

// Calls f with k = maxNumErr as a constant when it is small, so that the
// quiet tests in f unroll their loops over the errors.
template <class F>
[[gnu::always_inline]] inline void WithErrors(int k, F f) {
  switch (k) {
    case 1: return f(std::integral_constant<int, 1>{});
    case 2: return f(std::integral_constant<int, 2>{});
    case 3: return f(std::integral_constant<int, 3>{});
    case 4: return f(std::integral_constant<int, 4>{});
    default: return f(k);
  }
}

// The mismatch pairs upwards, sixteen pairs at a time: the differing pairs of
// the last block read stay in a bit mask, so that the next pair is its lowest
// set bit rather than another dependent read.  The pairs come out exactly as
// repeated MatchUp calls give them; the remembered runs are looked up only past
// sixteen agreeing pairs.
class UpPairs {
 public:
  UpPairs(const char *s, int q) : s_(s), q_(q), last_(lenWrd + 1) {}
  // The lowest mismatch pair at or above x.
  int From(int x) {
    if (x + q_ + 15 <= last_) {
      bits_ = DifferingPairs16(s_, x, x + q_);
      if (bits_ == 0) return x + MatchUpFrom(s_, x, x + q_, 8);
      base_ = x;
      return Pop();
    }
    bits_ = 0;
    return x + MatchUp(s_, x, x + q_);
  }
  // The lowest mismatch pair above y, the pair returned last.
  int After(int y) { return bits_ != 0 ? Pop() : From(y + 1); }

 private:
  int Pop() {
    const int i = std::countr_zero(bits_);
    bits_ &= bits_ - 1;
    return base_ + i;
  }

  const char *s_;
  int q_;
  int last_;                // the zero after the window
  int base_ = 0;            // pair of bit 0
  unsigned bits_ = 0;       // mismatch pairs of the block above the pair returned last
};

// The same downwards, as repeated MatchDown calls give them.
class DownPairs {
 public:
  DownPairs(const char *s, int q) : s_(s), q_(q) {}
  // The highest mismatch pair at or below x.
  int From(int x) {
    if (x - 15 >= -1) {
      bits_ = DifferingPairs16(s_, x - 15, x - 15 + q_);
      if (bits_ == 0) return x - MatchDownFrom(s_, x, x + q_, 8);
      base_ = x - 15;
      return Pop();
    }
    bits_ = 0;
    return x - MatchDown(s_, x, x + q_);
  }
  // The highest mismatch pair below y, the pair returned last.
  int Before(int y) { return bits_ != 0 ? Pop() : From(y - 1); }

 private:
  int Pop() {
    const int i = 31 - std::countl_zero(bits_);
    bits_ ^= 1u << i;
    return base_ + i;
  }

  const char *s_;
  int q_;
  int base_ = 0;       // pair of bit 0
  unsigned bits_ = 0;  // mismatch pairs of the block below the pair returned last
};
