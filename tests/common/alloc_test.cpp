// The hooks of the allocation wrappers: which allocation is refused, and what
// tracking gives back.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "common/alloc.h"

namespace {

TEST(Alloc, RefusesOnlyTheCountedOne) {
  RefuseAllocation(3);
  void *a = QuarnMalloc(8);
  void *b = QuarnCalloc(2, 8);
  void *c = QuarnRealloc(a, 64);  // the third: refused, a stays valid
  EXPECT_FALSE(AllocationRefused());  // the fourth
  void *d = QuarnAlignedAlloc(64, 64);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(AllocationsMade(), 5u);
  RefuseAllocation(0);
  QuarnFree(a);
  QuarnFree(b);
  QuarnFree(d);
}

// A region mapped whole and given back in pieces, as the factorization cuts
// its aligned regions, is tracked page by page.
TEST(Alloc, TrackingGivesBackWhatIsLeft) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  TrackAllocations(true);
  ReleaseLiveAllocations();
  char *region = static_cast<char *>(
      QuarnMap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  EXPECT_EQ(QuarnUnmap(region + page, page), 0);
  EXPECT_EQ(QuarnUnmap(region + 3 * page, page), 0);
  void *block = QuarnRealloc(QuarnMalloc(16), 4096);
  void *freed = QuarnMalloc(16);
  QuarnFree(freed);
  // The first and third pages, and the moved block.
  EXPECT_EQ(LiveAllocations(), 3u);
  ASSERT_NE(block, nullptr);
  ReleaseLiveAllocations();
  EXPECT_EQ(LiveAllocations(), 0u);
  unsigned char resident;
  EXPECT_NE(mincore(region, page, &resident), 0);  // no longer mapped
  EXPECT_NE(mincore(region + 2 * page, page, &resident), 0);
  TrackAllocations(false);
}

}  // namespace
