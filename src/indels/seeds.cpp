#include "indels/seeds.h"

#include <utility>

#include "indels/state.h"

constinit thread_local std::vector<indels::Seed> windowSeeds;

namespace indels {

void NoteSeed(int begin, int end, int period) {
  // The exact listing notes a run and then hands the same run to the
  // listing, which notes it again.
  if (!windowSeeds.empty()) {
    const Seed &last = windowSeeds.back();
    if (last.begin == begin && last.end == end && last.period == period) return;
  }
  windowSeeds.push_back({begin, end, period});
}

std::vector<Seed> TakeSeeds() { return std::exchange(windowSeeds, {}); }

void DropSeeds() { windowSeeds = {}; }

}  // namespace indels
