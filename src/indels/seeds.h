// The seeds of the stage with indels (indels.h) as the searches of one
// window note them: the exact runs of the window and the repetitions the
// listing would write. The list belongs to the window being searched on
// this thread (state.h): dropped before each window's search, taken by the
// stage after it.
#pragma once

#include <vector>

#include "indels/indels.h"

namespace indels {

// An exact run of the window is a seed when it runs at least this many
// letters past its first copy (length - period): shorter runs are mostly
// chance. The repetitions the listing would write are seeds whatever their
// length.
constexpr int kMinSeedTail = 5;

// Notes the stretch [begin, end) of the window (0-based, half-open) with
// period `period`. The same stretch noted twice in a row is one seed.
void NoteSeed(int begin, int end, int period);
// The seeds noted since the last TakeSeeds or DropSeeds, in the order
// noted; the list is left empty.
std::vector<Seed> TakeSeeds();
// Forgets the seeds noted (before a window's search, at a run's reset).
void DropSeeds();

}  // namespace indels
