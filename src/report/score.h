// Scoring of the runs of one error level against a threshold that grows
// with their length, and the merge of the survivors into the runs kept so
// far in the window.
#pragma once

#include "common/repnode.h"

// Thresholds of the current error level.

// The run being handled (initPos, endPstn, repLength: report/check.h).

// Error rate E(P) / (L - P) of the run initPos..endPstn - 1 of period repPeriod.
float FindScore();
// The same of the run a..b - 1 of period p, from the letters alone.
float ScoreOf(int a, int b, int p);
// Threshold of a run of length L at the current level.
float ScoreThreshold(int L);
// 1 to keep the run (of period repPeriod), 0 to reject it.
int FiltReps(const RepNode *run);
// Sets the thresholds of level maxNumErr and filters perLists; each list
// ends in increasing start order.
void CheckRepeatScore();
// Merges the period list b into a (both in increasing start order).
RepNode *MergeRunLists(RepNode *a, RepNode *b, int p);
// Merges perLists into allReps and releases the smaller array.
void AddNewReps();
