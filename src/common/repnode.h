// One repetition in a singly linked list, and the list-head arrays that the
// stages of a window hand to each other.  What initPstn and endPstn mean
// depends on the stage that holds the list:
//   exact search (presortLists, sortedLists):   first position - 1 .. last position
//   approximate head search to run assembly:    first position - 1 .. last position + 1
//   perLists from the period check on, allReps, final initLists:
//                                               first position    .. last position + 1
#pragma once

struct RepNode {
  int lead;      // not read by any operation
  int period;
  int initPstn;
  int endPstn;
  RepNode *next;
};

extern constinit thread_local RepNode **presortLists;  // by end position, n + 2 heads
extern constinit thread_local RepNode **sortedLists;   // by start position, same storage as presortLists
extern constinit thread_local RepNode **perLists;      // by period
extern constinit thread_local RepNode **initLists;     // by start position
extern constinit thread_local RepNode **allReps;       // by period: every run kept in the window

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
