// Zero-filled working memory of the factorization.  A large region is taken
// straight from the system, and the parts of it that the pass touches
// throughout are mapped in at once, in one call, instead of one page fault at
// a time while the pass first touches them; they ask for huge pages, which
// also spares the random accesses of the pass most of their address-
// translation misses.  A small region comes from the heap.
#pragma once

#include <cstddef>

struct ZeroedRegion {
  char *base = nullptr;
  size_t bytes = 0;     // size as mapped
  bool fromHeap = false;
};

// Takes `bytes` zero-filled bytes; false when they cannot be had.  `dense`:
// the pass touches all of them, so they are mapped in at once; otherwise their
// pages are mapped in as they are touched.
bool TakeZeroed(ZeroedRegion &region, size_t bytes, bool dense);
// Takes room for `bytes` zero-filled bytes that are mapped in piece by piece
// with MapInZeroed; false when it cannot be had.
bool ReserveZeroed(ZeroedRegion &region, size_t bytes);
// Maps in `bytes` bytes at `offset` of a reserved region; false when they
// cannot be had.
bool MapInZeroed(const ZeroedRegion &region, size_t offset, size_t bytes);
void GiveBackZeroed(ZeroedRegion &region);
