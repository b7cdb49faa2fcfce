/*
 * Groups the window's s-factors into blocks of a power-of-two size and derives the period bounds
 * and local search radii of one error level; ComputeRadFact reads the blockSize that
 * ComputeGlobalFactors sets, so it must run second.
 */
#include "approximate/global_factors.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "approximate/mismatch.h"
#include "common/alloc.h"
#include "common/status.h"
#include "common/fatal.h"
#include "common/params.h"
#include "factorization/factorize.h"
#include "approximate/state.h"

namespace {

[[noreturn]] void NoMemoryForBlocks() {
  EndRunNoMemoryForRepetitions(Out(), status::kNoMemoryHeads, Closing::None);
}

}  // namespace

void ComputeGlobalFactors() {
  const int m = maxNumErr2;
  actPerBnd = 0;
  blockSize = 2;
  while (2 * blockSize <= maxNumErr + 1) blockSize *= 2;
  if (verbose >= 1) std::fprintf(Out(), "Global factor has %d Lempel-Ziv factors\n", blockSize);
  // The - 1 keeps the last block from being empty: 8 s-factors in blocks of 4 give one full block
  // and a final one of 4.
  numFullBlock = (numFact - 1) / blockSize;
  numGlobFact = numFullBlock + 1;
  if (verbose >= 1) std::fprintf(Out(), "Input sequence has %d global factors\n\n", numGlobFact);
  finBlockSize = numFact - numFullBlock * blockSize;
  maxSumFact = static_cast<int *>(QuarnCalloc(static_cast<size_t>(numGlobFact) + 1, sizeof(int)));
  if (maxSumFact == nullptr) NoMemoryForBlocks();

  // Every stretch of m consecutive s-factors, and the global factors whose
  // last s-factor it contains.
  for (int j = blockSize > m ? blockSize : m; j <= numFact; ++j) {
    const int d = factorEnds[j] - factorEnds[j - m];
    if (d > actPerBnd) actPerBnd = d;
    for (int g = j / blockSize; g * blockSize > j - m; --g)
      if (d > maxSumFact[g]) maxSumFact[g] = d;
  }
}

void ComputeRadFact() {
  radFact = static_cast<int *>(QuarnCalloc(static_cast<size_t>(blockSize), sizeof(int)));
  if (radFact == nullptr) NoMemoryForBlocks();
  // Each i gets its lowest set bit, for blockSize 8 the values 1, 2, 1, 4, 1, 2, 1, so i -
  // radFact[i] and i + radFact[i] stay within 0..blockSize.
  for (int a = 1; a <= blockSize / 2; a *= 2)
    for (int i = a; i < blockSize; i += 2 * a) radFact[i] = a;
}
