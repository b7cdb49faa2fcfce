#include "common/repnode.h"

#include <cstdlib>

RepNode **presortLists = nullptr;
RepNode **sortedLists = nullptr;
RepNode **perLists = nullptr;
RepNode **initLists = nullptr;
RepNode **allReps = nullptr;

namespace {

// Records come from blocks of kPoolNodes taken with malloc and are recycled
// through a free list; a run makes and drops millions of them, which costs
// far less this way than one malloc per record.  Blocks are chained so that
// they stay reachable; they live until the program ends.
constexpr int kPoolNodes = 4096;

struct PoolBlock {
  PoolBlock *prev;
  RepNode nodes[kPoolNodes];
};

PoolBlock *lastBlock = nullptr;
int usedInBlock = kPoolNodes;     // records handed out from lastBlock
RepNode *freeNodes = nullptr;     // released records, linked through next

RepNode *TakeNode() {
  if (freeNodes != nullptr) {
    RepNode *node = freeNodes;
    freeNodes = node->next;
    // The released records are seldom in the cache: fetch the next one now,
    // so that the next call does not wait for it.
    if (freeNodes != nullptr) __builtin_prefetch(freeNodes, 1);
    return node;
  }
  if (usedInBlock == kPoolNodes) {
    PoolBlock *block = static_cast<PoolBlock *>(std::malloc(sizeof(PoolBlock)));
    if (block == nullptr) return nullptr;
    block->prev = lastBlock;
    lastBlock = block;
    usedInBlock = 0;
  }
  return &lastBlock->nodes[usedInBlock++];
}

}  // namespace

RepNode *NewRepNode(int period, int initPstn, int endPstn) {
  RepNode *node = TakeNode();
  if (node == nullptr) return nullptr;
  node->lead = 0;
  node->period = period;
  node->initPstn = initPstn;
  node->endPstn = endPstn;
  node->next = nullptr;
  return node;
}

void FreeRepNode(RepNode *node) {
  if (node == nullptr) return;
  node->next = freeNodes;
  freeNodes = node;
}

void FreeRepList(RepNode *head) {
  while (head != nullptr) {
    RepNode *next = head->next;
    FreeRepNode(head);
    head = next;
  }
}

RepNode **NewListArray(long count) {
  if (count < 1) count = 1;
  return static_cast<RepNode **>(std::calloc(static_cast<size_t>(count), sizeof(RepNode *)));
}
