// Boundary searches cut into ranges and searched on helpers for one test:
// a budget of four threads, and ranges from the shortest window on.
#pragma once

#include "common/parallel.h"
#include "common/range_search.h"

class RangesOnHelpers {
 public:
  explicit RangesOnHelpers(int letters = 1) : window_(rangeSearchLetters), range_(rangeLetters) {
    SetThreadBudget(4);
    rangeSearchLetters = 0;
    rangeLetters = letters;
  }
  ~RangesOnHelpers() {
    SetThreadBudget(1);
    rangeSearchLetters = window_;
    rangeLetters = range_;
  }
  RangesOnHelpers(const RangesOnHelpers &) = delete;
  RangesOnHelpers &operator=(const RangesOnHelpers &) = delete;

 private:
  int window_, range_;
};
