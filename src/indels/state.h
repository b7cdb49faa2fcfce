// The private state of the seed list (seeds.h): thread_local, per window,
// per thread. The searches of a window note its seeds as they find
// repetitions; the stage takes them once the window's search is done.
#pragma once

#include <vector>

#include "indels/indels.h"

// per window, per thread: the seeds noted since the window's search began
extern constinit thread_local std::vector<indels::Seed> windowSeeds;
