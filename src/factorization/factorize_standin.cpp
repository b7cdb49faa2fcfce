// Temporary plain-definition factorizer (quadratic), standing in until the
// trie-based factorization lands.  Same interface and results.
#include <cstdlib>

#include "exact/maxreps.h"
#include "factorization/factorize.h"

// Cuts the window greedily from left to right, comparing every earlier start for each factor. The
// result goes into the returned record and the globals of the form FACTYPE selects; the other
// form's pointers stay unchanged.
int FACTYPE = 1;
int PRIMEDEPTH = 4;
int prDepth1 = 5;
int numFact = 0;
int sizeFact = 0;
int *factorBgns = nullptr;
int *copyBgns = nullptr;
int *factorEnds = nullptr;
int *copyEnds = nullptr;

void guessDepth(int) {
  PRIMEDEPTH = 4;
  prDepth1 = 5;
}

namespace {
// Longest word starting at s that also starts before s (leftmost start in *t).
int LongestEarlier(const unsigned char *x, int n, int s, int *t) {
  int best = 0;
  *t = 0;
  for (int c = 1; c < s; ++c) {
    // The two occurrences may overlap; since c < s, the check on s + l bounds both reads.
    int l = 0;
    while (s + l <= n && x[c + l] == x[s + l]) ++l;
    // Strict comparison keeps the leftmost start on ties.
    if (l > best) {
      best = l;
      *t = c;
    }
  }
  return best;
}
}  // namespace

FactorRecord *FactorizeforGDR() {
  const int n = lenWrd;
  const unsigned char *x = seq_factor_copy;
  FactorRecord *r = static_cast<FactorRecord *>(std::malloc(sizeof(FactorRecord)));
  int *bounds = static_cast<int *>(std::malloc(sizeof(int) * (n + 3)));
  int *copies = static_cast<int *>(std::malloc(sizeof(int) * (n + 3)));
  sizeFact = n + 2;
  int m;
  if (FACTYPE == 1) {
    bounds[0] = 0;
    bounds[1] = 1;
    copies[0] = 0;
    m = 1;
    for (int s = 2; s <= n;) {
      int t;
      int l = LongestEarlier(x, n, s, &t);
      if (l == 0) {
        copies[m] = s - 1;
        bounds[m + 1] = s;
        s += 1;
      } else {
        // Copies sit one index before their bound: codes 1,2,1,2 give bounds 0,1,2,4 and copies
        // 0,1,0.
        copies[m] = t - 1;
        bounds[m + 1] = s + l - 1;
        s += l;
      }
      ++m;
    }
    factorBgns = bounds;
    copyBgns = copies;
  } else {
    bounds[0] = 0;
    bounds[1] = 1;
    copies[0] = 0;
    copies[1] = 1;
    m = 1;
    for (int s = 2; s <= n + 1;) {
      // Reached only when the previous factor ended exactly at n; a match running to n already
      // ends at n + 1.
      if (s == n + 1) {
        bounds[m + 1] = n + 1;
        copies[m + 1] = n + 1;
        ++m;
        break;
      }
      int t;
      int l = LongestEarlier(x, n, s, &t);
      // Includes the letter after the match: in 1,2,1,2 at s = 3, bound 5 and copy 3.
      bounds[m + 1] = s + l;
      copies[m + 1] = l == 0 ? s : t + l;
      ++m;
      s += l + 1;
    }
    factorEnds = bounds;
    copyEnds = copies;
  }
  numFact = m;
  r->numFact = m;
  r->bounds = bounds;
  r->copies = copies;
  return r;
}
