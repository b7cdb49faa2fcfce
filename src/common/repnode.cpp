#include "common/repnode.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/alloc.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/parallel.h"
#include "common/range_search.h"
#include "common/status.h"
#include "common/streams.h"

constinit thread_local RepNode **presortLists = nullptr;
constinit thread_local RepNode **sortedLists = nullptr;
constinit thread_local RepNode **perLists = nullptr;
constinit thread_local RepNode **initLists = nullptr;
constinit thread_local RepNode **allReps = nullptr;
constinit thread_local int Period = 0;

namespace {

// Records come from aligned blocks taken from the heap and are recycled within
// their block; a run makes and drops millions of them, which costs far less
// this way than one allocation per record.  New records are taken from the
// lowest-numbered block that has room, so records made one after the other
// lie close together, as the lists that later walk them in that order like.
// Blocks live until the program ends or the pool is released.
constexpr std::size_t kBlockBytes = std::size_t{1} << 17;

struct PoolBlock {
  RepNode *freed;  // released records of the block, linked through next
  int used;        // records handed out from the untouched tail
  int index;       // place in the block table
  // The records released last, in turn: the one at `turn` is the one kAhead
  // places further on in `freed` from the record released next, unless
  // records were handed out in between.
  RepNode *recent[kAhead];
  int turn;
};

// The records follow the header.
constexpr std::size_t kHeadBytes = (sizeof(PoolBlock) + alignof(RepNode) - 1) / alignof(RepNode) * alignof(RepNode);
constexpr int kBlockNodes = static_cast<int>((kBlockBytes - kHeadBytes) / sizeof(RepNode));

RepNode *NodesOf(PoolBlock *b) { return reinterpret_cast<RepNode *>(reinterpret_cast<char *>(b) + kHeadBytes); }

constinit thread_local PoolBlock **blocks = nullptr;  // every block, in the order made
constinit thread_local int numBlocks = 0;
constinit thread_local int tableSize = 0;
constinit thread_local PoolBlock *current = nullptr;  // block the records come from

bool HasRoom(const PoolBlock *b) { return b->freed != nullptr || b->used < kBlockNodes; }

PoolBlock *NewBlock() {
  if (numBlocks == tableSize) {
    int size = tableSize == 0 ? 64 : 2 * tableSize;
    void *grown = QuarnRealloc(blocks, sizeof(PoolBlock *) * static_cast<std::size_t>(size));
    if (grown == nullptr) return nullptr;
    blocks = static_cast<PoolBlock **>(grown);
    tableSize = size;
  }
  PoolBlock *b = static_cast<PoolBlock *>(QuarnAlignedAlloc(kBlockBytes, kBlockBytes));
  if (b == nullptr) return nullptr;
  b->freed = nullptr;
  b->used = 0;
  b->index = numBlocks;
  for (RepNode *&r : b->recent) r = nullptr;
  b->turn = 0;
  blocks[numBlocks++] = b;
  return b;
}

// The block of the lowest number with room, a new one when all are full.
// A release below the current block makes that block the current one, so
// the blocks below the current block are full: the search starts above it.
PoolBlock *FindRoom() {
  for (int i = current == nullptr ? 0 : current->index + 1; i < numBlocks; ++i)
    if (HasRoom(blocks[i])) return blocks[i];
  return NewBlock();
}

RepNode *TakeNode() {
  if (current == nullptr || !HasRoom(current)) {
    current = FindRoom();
    if (current == nullptr) return nullptr;
  }
  RepNode *node = current->freed;
  if (node != nullptr) {
    // Released records lie anywhere in the block: those handed out next are
    // fetched while this one is filled.
    current->freed = node->next;
    __builtin_prefetch(node->next, 1);
    FetchAhead(node);
    return node;
  }
  return NodesOf(current) + current->used++;
}

// Under AddressSanitizer every record is its own allocation, so that a
// record used after its release is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

PoolBlock *BlockOf(RepNode *node) {
  return reinterpret_cast<PoolBlock *>(reinterpret_cast<std::uintptr_t>(node) & ~(kBlockBytes - 1));
}

}  // namespace

RepNode *NewRepNode(int period, int initPstn, int endPstn) {
  // A pooled record counts as an allocation of its own.
  if (kPooled && AllocationRefused()) return nullptr;
  RepNode *node = kPooled ? TakeNode() : static_cast<RepNode *>(QuarnMalloc(sizeof(RepNode)));
  if (node == nullptr) return nullptr;
  node->ahead = 0;
  node->period = period;
  node->initPstn = initPstn;
  node->endPstn = endPstn;
  node->next = nullptr;
  return node;
}

void FreeRepNode(RepNode *node) {
  if (node == nullptr) return;
  if (!kPooled) {
    QuarnFree(node);
    return;
  }
  PoolBlock *b = BlockOf(node);
  SetAhead(node, b->recent[b->turn]);
  b->recent[b->turn] = node;
  b->turn = (b->turn + 1) % kAhead;
  node->next = b->freed;
  b->freed = node;
  // Room below the current block: the next record goes there.
  if (current != nullptr && b->index < current->index) current = b;
}

void ReleaseRepNodePool() {
  for (int i = 0; i < numBlocks; ++i) QuarnFree(blocks[i]);
  QuarnFree(blocks);
  blocks = nullptr;
  numBlocks = tableSize = 0;
  current = nullptr;
}

void FreeRepList(RepNode *head) {
  while (head != nullptr) {
    RepNode *next = head->next;
    FreeRepNode(head);
    head = next;
  }
}

namespace {

constexpr std::size_t kPageBytes = 4096;
// Arrays from this size on are mapped in at once.
constexpr std::size_t kMapInBytes = std::size_t{1} << 20;

// A large list-head array is touched all over, each head first read and then
// written: mapped in by one request, preferably in huge pages, it spares two
// page faults per page and most address-translation misses.  Both requests
// are hints; the memory is zero whether they are granted or not.
void MapInWhole(void *p, std::size_t bytes) {
  std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + kPageBytes - 1) & ~(kPageBytes - 1);
  std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPageBytes - 1);
  if (end <= start) return;
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
  // On the helpers of the run's budget, when it lends some.
  MapInPages(reinterpret_cast<char *>(start), end - start);
}

}  // namespace

RepNode **NewListArray(long count) {
  if (count < 1) count = 1;
  std::size_t bytes = static_cast<std::size_t>(count) * sizeof(RepNode *);
  RepNode **lists = static_cast<RepNode **>(QuarnCalloc(static_cast<size_t>(count), sizeof(RepNode *)));
  if (lists != nullptr && bytes >= kMapInBytes) MapInWhole(lists, bytes);
  return lists;
}

void NewFirstTypeRepeat(int initPstn, int endPstn) {
  // A range searched ahead of the window's thread: recorded when it is
  // replayed.
  if (capturedRecords != nullptr) [[unlikely]] return CaptureRecord(Period, initPstn, endPstn);
  RepNode *node = NewRepNode(Period, initPstn, endPstn);
  if (node == nullptr) {
    WriteFailure("The output is too big.\nNarrow the Period bounds.\n");
    EndRun(status::kOutputTooBigHeads, Closing::None);
  }
  node->next = presortLists[endPstn];
  presortLists[endPstn] = node;
}

void FetchFirstTypeList(const CapturedRecord &record) { __builtin_prefetch(&presortLists[record.endPstn], 1); }
