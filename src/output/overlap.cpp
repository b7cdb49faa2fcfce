/*
 * Ranks the repetitions by worth through an index array, tests each against an ordered map of the
 * intervals already kept, then compacts the vector in place.
 */
#include "output/overlap.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

#include "output/formats.h"

std::int64_t OverlapWorth(const RepRecord &rep) {
  if (HasAlignment(rep)) return static_cast<std::int64_t>(rep.alignScore) * 500;
  // Length 20 at 50 thousandths of error gives 20 * 950 = 19000.
  return static_cast<std::int64_t>(rep.length) * (1000 - ErrorThousandths(rep));
}

void KeepNonOverlapping(std::vector<RepRecord> &reps) {
  std::vector<size_t> order(reps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&reps](size_t i) {
    const RepRecord &r = reps[i];
    return std::make_tuple(-OverlapWorth(r), r.period, r.start, r.end);
  };
  std::sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return key(a) < key(b); });

  // The kept repetitions as disjoint intervals: first letter -> last letter.
  std::map<int, int> kept;
  std::vector<bool> keep(reps.size(), false);
  for (size_t i : order) {
    const RepRecord &r = reps[i];
    auto next = kept.lower_bound(r.start);
    if (next != kept.end() && next->first <= r.end) continue;
    // As kept intervals are disjoint, only the nearest on either side can clash; ends are
    // inclusive, so with 10..20 kept, 20..30 is dropped here.
    if (next != kept.begin() && std::prev(next)->second >= r.start) continue;
    kept.emplace(r.start, r.end);
    keep[i] = true;
  }
  size_t out = 0;
  for (size_t i = 0; i < reps.size(); ++i)
    if (keep[i]) {
      // A record already in place is skipped, since moving it onto itself could lose its contents.
      if (out != i) reps[out] = std::move(reps[i]);
      out += 1;
    }
  reps.resize(out);
}
