#include "factorization/secondary_tree.h"
#include "common/streams.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "common/status.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "factorization/factorize.h"
#include "factorization/zeroed_memory.h"
#include "factorization/state.h"

constinit thread_local SecNode **secTree = nullptr;

namespace {

constinit thread_local ZeroedRegion secRegion;  // all node arrays of the call

// Node arrays for a window of `length` letters: at most one node is made per
// position, so node numbers stay within the length.
int NumSecArrays(int length) { return length / kSecArrNodes + 1; }

constexpr size_t kSecArrBytes = sizeof(SecNode) * kSecArrNodes;

[[noreturn]] void FailFirstSecArray() {
  WriteFailure("Can't allocate memory for first secondary array\n");
  EndRun(status::kNoMemoryFirstSecondaryArray, Closing::None);
}

}  // namespace

SecNode *AllocSecStorage(int length) {
  secTree = static_cast<SecNode **>(QuarnMalloc(sizeof(SecNode *) * NumSecArrays(length)));
  if (secTree == nullptr) FailFirstSecArray();
  // The node arrays lie back to back in one reserved region, so that node k
  // is simply entry k of it; each array is mapped in when it is taken.
  if (!ReserveZeroed(secRegion, kSecArrBytes * NumSecArrays(length)) ||
      !MapInZeroed(secRegion, 0, kSecArrBytes))
    FailFirstSecArray();
  secTree[0] = reinterpret_cast<SecNode *>(secRegion.base);
  return secTree[0];
}

void AllocSecArray(int index, int code) {
  if (!MapInZeroed(secRegion, kSecArrBytes * index, kSecArrBytes)) {
    WriteFailure("Can't allocate memory for %d-th secondary array\n", index + 1);
    EndRun(code, Closing::None);
  }
  secTree[index] = reinterpret_cast<SecNode *>(secRegion.base) + static_cast<size_t>(index) * kSecArrNodes;
}

void FreeSecStorage() {
  GiveBackZeroed(secRegion);
  QuarnFree(secTree);
  secTree = nullptr;
}
