// One repetition in a singly linked list, and the list-head arrays that the
// stages of a window hand to each other.  What initPstn and endPstn mean
// depends on the stage that holds the list:
//   exact search (presortLists, sortedLists):   first position - 1 .. last position
//   approximate head search to run assembly:    first position - 1 .. last position + 1
//   perLists from the period check on, allReps, final initLists:
//                                               first position    .. last position + 1
#pragma once

#include <cstdint>

struct RepNode {
  int ahead;  // where a record some places further on lies: see FetchAhead
  int period;
  int initPstn;
  int endPstn;
  RepNode *next;
};

// The records of a list lie anywhere in memory, and a walk that does little
// with each record waits for every next one.  A list built at its front can
// note in each record where the record kAhead places further on lies, as a
// distance from the record; a walk then asks for that one early.  The note is
// only a hint: it is never followed, goes stale when the list changes, and 0
// (or a stale one) costs nothing but a useless fetch.
constexpr int kAhead = 4;

inline void SetAhead(RepNode *node, const RepNode *further) {
  std::intptr_t d = (reinterpret_cast<std::intptr_t>(further) - reinterpret_cast<std::intptr_t>(node)) / 8;
  node->ahead = further != nullptr && d >= INT32_MIN && d <= INT32_MAX ? static_cast<int>(d) : 0;
}

inline void FetchAhead(const RepNode *node) {
  __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<std::intptr_t>(node) + std::intptr_t{node->ahead} * 8));
}

// Puts node in front of *head and notes the record kAhead places behind it;
// the first records of the list, which it reads for that, are the ones put
// in front just before.
inline void PushAhead(RepNode **head, RepNode *node) {
  const RepNode *further = *head;
  for (int i = 1; i < kAhead && further != nullptr; ++i) further = further->next;
  SetAhead(node, further);
  node->next = *head;
  *head = node;
}

// Puts node at the end of the chain *head .. *tail (both null when empty).
inline void AppendToChain(RepNode **head, RepNode **tail, RepNode *node) {
  node->next = nullptr;
  if (*head == nullptr)
    *head = node;
  else
    (*tail)->next = node;
  *tail = node;
}

extern constinit thread_local RepNode **presortLists;  // by end position, n + 2 heads
extern constinit thread_local RepNode **sortedLists;   // by start position, same storage as presortLists
extern constinit thread_local RepNode **perLists;      // by period
extern constinit thread_local RepNode **initLists;     // by start position
extern constinit thread_local RepNode **allReps;       // by period: every run kept in the window

// The period being examined; the recording operations of the exact search and
// of the approximate head searches read it. Per thread.
extern constinit thread_local int Period;

// Records the repetition (initPstn, endPstn) of period Period at the front of
// presortLists[endPstn]; ends the run when no record can be had.
void NewFirstTypeRepeat(int initPstn, int endPstn);
// Asks for the head of presortLists at the record's end, which a record
// function is about to read and write (common/range_search.h).
struct CapturedRecord;
void FetchFirstTypeList(const CapturedRecord &record);

// Allocates a record; returns nullptr when the heap is exhausted, so that each
// caller can end the run with its own message and status.
RepNode *NewRepNode(int period, int initPstn, int endPstn);
void FreeRepNode(RepNode *node);
// Gives back all the memory of the records, those still in lists included.
void ReleaseRepNodePool();
// Releases every record of a list.
void FreeRepList(RepNode *head);
// Allocates `count` empty list heads; nullptr on failure.
RepNode **NewListArray(long count);
