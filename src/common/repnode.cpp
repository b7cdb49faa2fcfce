#include "common/repnode.h"

#include <cstdlib>

RepNode **presortLists = nullptr;
RepNode **sortedLists = nullptr;
RepNode **perLists = nullptr;
RepNode **initLists = nullptr;
RepNode **allReps = nullptr;

RepNode *NewRepNode(int period, int initPstn, int endPstn) {
  RepNode *node = static_cast<RepNode *>(std::malloc(sizeof(RepNode)));
  if (node == nullptr) return nullptr;
  node->lead = 0;
  node->period = period;
  node->initPstn = initPstn;
  node->endPstn = endPstn;
  node->next = nullptr;
  return node;
}

void FreeRepNode(RepNode *node) { std::free(node); }

void FreeRepList(RepNode *head) {
  while (head != nullptr) {
    RepNode *next = head->next;
    std::free(head);
    head = next;
  }
}

RepNode **NewListArray(long count) {
  if (count < 1) count = 1;
  return static_cast<RepNode **>(std::calloc(static_cast<size_t>(count), sizeof(RepNode *)));
}
