// Random letters with N's that a run replaces by random draws: single N's,
// runs of 2 to `longestRun` N's, and tandem arrays each holding one N, where
// the letter drawn for it decides whether the array goes on, so that a wrong
// draw shows in the listing.
#pragma once

#include <random>
#include <string>

inline std::string LettersWithNs(std::mt19937 &random, size_t length, int longestRun) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string s;
  while (s.size() < length) {
    const int r = pick(1000);
    if (r < 4) {
      s += 'N';
    } else if (r < 5) {
      s += std::string(static_cast<size_t>(2 + pick(longestRun - 1)), 'N');
    } else if (r < 20) {
      const char *units[] = {"AC", "GAT", "TTAGG", "CAGT"};
      const char *unit = units[pick(4)];
      std::string array;
      for (int n = 4 + pick(8); n > 0; --n) array += unit;
      array[static_cast<size_t>(pick(static_cast<int>(array.size())))] = 'N';
      s += array;
    } else {
      s += "ACGT"[pick(4)];
    }
  }
  s.resize(length);
  return s;
}
