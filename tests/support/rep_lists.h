// Hand-made windows and repetition lists for the unit tests of the
// approximate stages and the listing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/repnode.h"
#include "common/window.h"

// (period, initPstn, endPstn)
using Rep = std::tuple<int, int, int>;

// Frames `letters` as the current window: two zeros before, one after.
class TestWindow {
 public:
  explicit TestWindow(const std::string &letters) : buf_(letters.size() + 3, '\0') {
    if (!letters.empty()) std::memcpy(buf_.data() + 2, letters.data(), letters.size());
    seq_original = buf_.data() + 2;
    seq_original1 = seq_original - 1;
    lenWrd = static_cast<int>(letters.size());
  }

 private:
  std::vector<char> buf_;
};

inline RepNode *MakeList(const std::vector<Rep> &reps) {
  RepNode *head = nullptr, **link = &head;
  for (const Rep &r : reps) {
    *link = NewRepNode(std::get<0>(r), std::get<1>(r), std::get<2>(r));
    link = &(*link)->next;
  }
  return head;
}

inline std::vector<Rep> ListOf(const RepNode *node) {
  std::vector<Rep> out;
  for (; node != nullptr; node = node->next) out.emplace_back(node->period, node->initPstn, node->endPstn);
  return out;
}

// Empties and releases a list array of `count` heads.
inline void FreeListArray(RepNode **&lists, int count) {
  if (lists == nullptr) return;
  for (int i = 0; i < count; ++i) FreeRepList(lists[i]);
  std::free(lists);
  lists = nullptr;
}

// A string of n letters of period p whose positions y > p in `changed`
// differ from the letter at y - p; every other position repeats it.
inline std::string PeriodicWith(int p, int n, const std::vector<int> &changed, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string s(static_cast<size_t>(n) + 1, ' ');
  const char kBases[] = "ACGT";
  for (int y = 1; y <= n; ++y) {
    if (y <= p) {
      s[y] = kBases[rng() % 4];
      continue;
    }
    bool differ = false;
    for (int c : changed) differ = differ || c == y;
    s[y] = s[y - p];
    if (differ) s[y] = kBases[(std::string(kBases).find(s[y - p]) + 1 + rng() % 3) % 4];
  }
  return s.substr(1);
}

// Everything written to a temporary file so far.
inline std::string FileText(FILE *file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}
