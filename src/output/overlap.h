// -nooverlap: the repetitions of a sequence thinned to a set of which no two
// share a letter, for the -o outputs.
#pragma once

#include <cstdint>
#include <vector>

#include "common/params.h"  // noOverlap
#include "common/records.h"

// What a repetition is worth in the choice, in thousandths of a letter:
// length × (1 − error rate), the error rate as listed (three decimals); for
// a repetition with insertions and deletions its alignment score, which
// weighs mismatches and indels as the model does, over 2 (the score of a
// match), so that an exact repetition is worth its length either way.
std::int64_t OverlapWorth(const RepRecord &rep);

// Keeps of `reps` (sorted by start, end, period) a set of which no two
// overlap, chosen greedily: by descending worth, ties to the smaller period,
// then the smaller start, then the smaller end; a repetition is kept when it
// overlaps none kept before it. The kept ones stay in their order.
void KeepNonOverlapping(std::vector<RepRecord> &reps);
