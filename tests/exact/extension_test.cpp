// The extension arrays against the plain letter-by-letter definition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exact/extension.h"
#include "exact_support.h"

namespace {

using exact_test::WordMaker;

// Counts how far the word of len letters matches itself shifted k letters further along dir; with
// letters caccа and k = 3 the shifted part is ca, so the result is 2, the most that len - k
// allows.
int DirectLI(const char *base, int len, int dir, int k) {
  int m = 0;
  while (m < len - k && base[m * dir] == base[(k + m) * dir]) ++m;
  return m;
}

// Here the shift goes back, against dir, so k letters before base must be readable; the match may
// exceed k, since only bound limits it.
int DirectLO(const char *base, int bound, int dir, int k) {
  int m = 0;
  while (m < bound && base[m * dir] == base[(m - k) * dir]) ++m;
  return m;
}

TEST(ExtensionArrays, EqualDirectComparisonOnRandomAndRepetitiveWords) {
  WordMaker make(7);
  for (int round = 0; round < 4000; ++round) {
    int n = make.Uniform(1, 120);
    std::string s = make.Any(n);
    const char *x = s.data();
    int dir = make.Uniform(0, 1) ? 1 : -1;
    // computeLIx: the word of len letters from off in direction dir.
    int off = dir > 0 ? make.Uniform(0, n - 1) : make.Uniform(0, n - 1);
    // Letters left from off in direction dir, counting off itself: with n = 10 and off = 3, 7
    // forward or 4 backward.
    int room = dir > 0 ? n - off : off + 1;
    int len = make.Uniform(0, room);
    // At the largest count, k reaches len + 1, a shift beyond the word, where the entry must be 0.
    int count = make.Uniform(1, len + 2);
    int *li = computeLIx(x + off, len, dir, count);
    for (int k = 1; k < count; ++k)
      ASSERT_EQ(li[k], k <= len ? DirectLI(x + off, len, dir, k) : 0)
          << s << " off=" << off << " len=" << len << " dir=" << dir << " k=" << k;
    std::free(li);
    // computeLOx: bound letters from off, compared with up to count - 1 letters behind.
    int behind = dir > 0 ? off : n - 1 - off;
    // Keeps k at most behind, so no comparison starts outside the word; at its edge count is 1 and
    // nothing is compared.
    count = make.Uniform(1, behind + 1);
    int bound = make.Uniform(0, room);
    int *lo = computeLOx(x + off, bound, dir, count);
    for (int k = 1; k < count; ++k)
      ASSERT_EQ(lo[k], DirectLO(x + off, bound, dir, k))
          << s << " off=" << off << " bound=" << bound << " dir=" << dir << " k=" << k;
    std::free(lo);
  }
}

}  // namespace
