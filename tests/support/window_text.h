// What the text output says for windows, and a filler sequence, for the
// end-to-end tests of the window drivers.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline const char kTooShort[] = "Processed sequence is too short\n\n";

// The header of the window [a : b].
inline std::string Window(int a, int b) {
  return "\n* Processing window [" + std::to_string(a) + " : " + std::to_string(b) + "] *\n\n";
}

// The windows [a : b], each reported as too short.
inline std::string ShortWindows(const std::vector<std::pair<int, int>> &windows) {
  std::string s;
  for (auto [a, b] : windows) s += Window(a, b) + kTooShort;
  return s;
}

// n letters ACGTACGT...
inline std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ACGT"[i % 4];
  return s;
}
