#include "common/alloc.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <unordered_set>

namespace alloc_hook {
constinit thread_local std::uint64_t made = 0;
constinit thread_local std::uint64_t refused = 0;
}  // namespace alloc_hook

namespace {

constexpr std::uintptr_t kPage = 4096;

constinit thread_local bool tracking = false;

// A megabyte: above the size malloc maps on its own, so that giving it back
// returns its address space to the system, for any thread's heap.
constexpr std::size_t kHeldBack = std::size_t{1} << 20;
std::atomic<char *> heldBack{nullptr};

void GiveBackHeld() {
  std::free(heldBack.exchange(nullptr));
  std::set_new_handler(nullptr);
}

// The tracked blocks and mappings, of the one thread that tracks.  The tables
// themselves come from the standard allocator: they are no memory of a run.
std::unordered_set<void *> &Blocks() {
  static std::unordered_set<void *> blocks;
  return blocks;
}

// Mapped ranges by first byte: one past the last byte, in whole pages.
std::map<std::uintptr_t, std::uintptr_t> &Mappings() {
  static std::map<std::uintptr_t, std::uintptr_t> mappings;
  return mappings;
}

std::uintptr_t PageEnd(std::uintptr_t start, std::size_t bytes) {
  return (start + bytes + kPage - 1) & ~(kPage - 1);
}

void *Noted(void *block) {
  if (tracking && block != nullptr) Blocks().insert(block);
  return block;
}

// Takes the pages start..end out of the tracked ranges; a range cut in the
// middle leaves its two ends.
void ForgetMapped(std::uintptr_t start, std::uintptr_t end) {
  auto &ranges = Mappings();
  auto it = ranges.upper_bound(start);
  if (it != ranges.begin()) --it;
  while (it != ranges.end() && it->first < end) {
    const std::uintptr_t first = it->first, last = it->second;
    if (last <= start) {
      ++it;
      continue;
    }
    it = ranges.erase(it);
    if (first < start) ranges.emplace(first, start);
    if (last > end) it = ranges.emplace(end, last).first;
  }
}

}  // namespace

void *QuarnMalloc(std::size_t bytes) {
  if (AllocationRefused()) return nullptr;
  return Noted(std::malloc(bytes));
}

void *QuarnCalloc(std::size_t count, std::size_t size) {
  if (AllocationRefused()) return nullptr;
  return Noted(std::calloc(count, size));
}

void *QuarnRealloc(void *block, std::size_t bytes) {
  if (AllocationRefused()) return nullptr;
  void *moved = std::realloc(block, bytes);
  if (tracking && moved != nullptr) {
    Blocks().erase(block);
    Blocks().insert(moved);
  }
  return moved;
}

void *QuarnAlignedAlloc(std::size_t alignment, std::size_t bytes) {
  if (AllocationRefused()) return nullptr;
  return Noted(std::aligned_alloc(alignment, bytes));
}

void QuarnFree(void *block) {
  if (tracking && block != nullptr) Blocks().erase(block);
  std::free(block);
}

void *QuarnMap(void *hint, std::size_t bytes, int protection, int flags, int fd, long offset) {
  if (AllocationRefused()) return MAP_FAILED;
  void *start = mmap(hint, bytes, protection, flags, fd, offset);
  if (tracking && start != MAP_FAILED) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    Mappings()[first] = PageEnd(first, bytes);
  }
  return start;
}

int QuarnUnmap(void *start, std::size_t bytes) {
  if (tracking) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    ForgetMapped(first, PageEnd(first, bytes));
  }
  return munmap(start, bytes);
}

void HoldMemoryForTheEnd() {
  // malloc, not operator new: at a start short of memory, even its refusal
  // could find no memory for the exception it throws and catches.
  if (heldBack.load() == nullptr) heldBack.store(static_cast<char *>(std::malloc(kHeldBack)));
  std::set_new_handler(GiveBackHeld);
}

void RefuseAllocation(std::uint64_t n) {
  alloc_hook::made = 0;
  alloc_hook::refused = n;
}

std::uint64_t AllocationsMade() { return alloc_hook::made; }

void TrackAllocations(bool on) {
  tracking = on;
  // Room for the blocks of a run, so that the table does not grow during one.
  if (on) Blocks().reserve(std::size_t{1} << 16);
}

std::size_t LiveAllocations() { return Blocks().size() + Mappings().size(); }

void ReleaseLiveAllocations() {
  // Clearing the table of blocks clears all its buckets, even when it holds
  // none (as after a run that ended well).
  if (!Blocks().empty()) {
    for (void *block : Blocks()) std::free(block);
    Blocks().clear();
  }
  for (const auto &[first, end] : Mappings()) munmap(reinterpret_cast<void *>(first), end - first);
  Mappings().clear();
}
