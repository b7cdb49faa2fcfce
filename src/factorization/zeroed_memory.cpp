#include "factorization/zeroed_memory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "common/alloc.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;
// Regions below this size come from the heap: for them the system calls
// would cost more than they spare.
constexpr size_t kFromSystem = size_t{1} << 20;

bool FromHeap(ZeroedRegion &region, size_t bytes) {
  region.base = static_cast<char *>(QuarnCalloc(bytes ? bytes : 1, 1));
  region.bytes = bytes;
  region.fromHeap = true;
  return region.base != nullptr;
}

// Maps the region lazily; with `huge`, rounded up to whole huge pages and
// aligned on one, so that the system can back all of it with huge pages.
bool FromSystem(ZeroedRegion &region, size_t bytes, bool huge) {
  size_t size = huge ? (bytes + kHugePage - 1) & ~(kHugePage - 1) : bytes;
  size_t room = huge ? size + kHugePage : size;
  void *raw = QuarnMap(nullptr, room, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  if (huge) {
    // Cut the region out of the larger mapping on a huge-page boundary.
    uintptr_t base = start;
    start = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (start > base) QuarnUnmap(raw, start - base);
    uintptr_t end = start + size;
    if (base + room > end) QuarnUnmap(reinterpret_cast<void *>(end), base + room - end);
    madvise(reinterpret_cast<void *>(start), size, MADV_HUGEPAGE);
  }
  region.base = reinterpret_cast<char *>(start);
  region.bytes = size;
  region.fromHeap = false;
  return true;
}

bool MapIn(char *p, size_t bytes) {
  // The request works on whole pages.
  uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{kPage - 1};
  size_t length = reinterpret_cast<uintptr_t>(p) + bytes - start;
  if (madvise(reinterpret_cast<void *>(start), length, MADV_POPULATE_WRITE) == 0) return true;
  // A system without this request maps the pages in as they are touched.
  return errno == EINVAL;
}

}  // namespace

bool TakeZeroed(ZeroedRegion &region, size_t bytes, bool dense) {
  if (bytes < kFromSystem) return FromHeap(region, bytes);
  if (!FromSystem(region, bytes, dense)) return false;
  if (dense && !MapIn(region.base, region.bytes)) {
    GiveBackZeroed(region);
    return false;
  }
  return true;
}

bool ReserveZeroed(ZeroedRegion &region, size_t bytes) {
  if (bytes < kFromSystem) return FromHeap(region, bytes);
  return FromSystem(region, bytes, true);
}

bool MapInZeroed(const ZeroedRegion &region, size_t offset, size_t bytes) {
  if (AllocationRefused()) return false;
  return region.fromHeap || MapIn(region.base + offset, bytes);
}

void GiveBackZeroed(ZeroedRegion &region) {
  if (region.fromHeap)
    QuarnFree(region.base);
  else if (region.base != nullptr)
    QuarnUnmap(region.base, region.bytes);
  region = ZeroedRegion{};
}
