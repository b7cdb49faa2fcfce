// Every heap block and every mapping of the program is taken and given back
// here.  Two hooks serve the tests and the fuzz target: the n-th allocation
// can be refused, as an exhausted heap would refuse it, and the blocks still
// held can be tracked, so that a run that ended early inside an embedding
// program can be cleaned up after.  Without them set, an allocation costs one
// counter increment and compare more than the system's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The hooks act on the thread that sets them: each thread counts its own
// allocations, and only the thread that turned tracking on notes its blocks.
// They serve runs with one thread; in the threads of a run with several they
// stay unset.
namespace alloc_hook {
extern constinit thread_local std::uint64_t made;     // allocations counted so far
extern constinit thread_local std::uint64_t refused;  // the one to refuse; 0 = none
}  // namespace alloc_hook

// Counts one allocation; true when it is the one to refuse.  Also for memory
// handed out without the system's allocator (records of a pool, pages of a
// reserved region mapped in), so that each of those can be refused too.
inline bool AllocationRefused() {
  return __builtin_expect(++alloc_hook::made == alloc_hook::refused, 0);
}

// As their namesakes of the C library; nullptr when the memory cannot be had.
void *QuarnMalloc(std::size_t bytes);
void *QuarnCalloc(std::size_t count, std::size_t size);
void *QuarnRealloc(void *block, std::size_t bytes);
void *QuarnAlignedAlloc(std::size_t alignment, std::size_t bytes);
void QuarnFree(void *block);
// As mmap and munmap; MAP_FAILED when the mapping cannot be had.
void *QuarnMap(void *hint, std::size_t bytes, int protection, int flags, int fd, long offset);
int QuarnUnmap(void *start, std::size_t bytes);

// The hooks.  RefuseAllocation(n) restarts the count: the n-th allocation
// from now on is refused (0: none is).
void RefuseAllocation(std::uint64_t n);
std::uint64_t AllocationsMade();
// While tracking, every block and mapping taken is noted until it is given
// back; ReleaseLiveAllocations gives back all of them.
void TrackAllocations(bool on);
std::size_t LiveAllocations();
void ReleaseLiveAllocations();

// Memory held back for the end of a run that runs out of it: the first time
// operator new finds no memory, its handler gives the block back, so that the
// end (its message, the report's closing form, the buffered output of a job)
// still finds a little; from then on operator new throws std::bad_alloc as
// usual. Taken again by each run that starts without it.
void HoldMemoryForTheEnd();

// Memory of a standard container: counted like the rest, but owned by the
// container, which gives it back itself, so never tracked.  `Fail` ends the
// run when the memory cannot be had.
template <class T, void (*Fail)()>
struct EndingAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = EndingAllocator<U, Fail>;
  };
  EndingAllocator() = default;
  template <class U>
  EndingAllocator(const EndingAllocator<U, Fail> &) {}
  T *allocate(std::size_t n) {
    void *block = AllocationRefused() ? nullptr : std::malloc(n * sizeof(T));
    if (block == nullptr) Fail();
    return static_cast<T *>(block);
  }
  void deallocate(T *block, std::size_t) { std::free(block); }
  template <class U>
  bool operator==(const EndingAllocator<U, Fail> &) const {
    return true;
  }
};
