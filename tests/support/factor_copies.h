// Random s-factorizations with earlier occurrences and start lists of short
// runs, for the tests of the copying of runs into factors (both searches).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/fatal.h"
#include "common/parallel.h"
#include "common/repnode.h"
#include "common/streams.h"
#include "support/rep_lists.h"

struct RandomCopying {
  int n = 0;
  // The last position of each factor: entry 0 is 0, entry 1 is 1, the last
  // one the `end` asked for. A few factors are long.
  std::vector<int> last{0, 1};
  // The first position of each factor's earlier occurrence (entry k for
  // factor k, from 2 on): mostly anywhere before it, some not far before,
  // some ending just before the factor, some overlapping the factor itself (short factors only: in
  // a long one the copies of copies would pile up).
  std::vector<int> occurrence{0, 0};
  std::vector<Rep> runs;  // by start, then by end
};

inline RandomCopying MakeCopying(std::mt19937 &rng, int n, int end) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RandomCopying c;
  c.n = n;
  while (c.last.back() < end) {
    const int prev = c.last.back();
    const int kind = uniform(0, 3999);
    const int length = kind == 0 ? uniform(20000, 40000) : kind < 20 ? uniform(100, 3000) : uniform(1, 40);
    const int next = std::min(end, prev + length);
    const int len = next - prev;
    int first;
    if (kind % 10 == 1 && len >= 2 && len <= 40)  // overlapping
      first = uniform(std::max(1, prev - len + 2), prev);
    else if (kind % 10 == 2)  // ending at most 30 letters before the factor
      first = uniform(std::max(1, prev - len - 29), std::max(1, prev - len + 1));
    else if (kind % 10 == 3)  // in the few thousand letters before the factor
      first = uniform(std::max(1, prev - len - 5000), std::max(1, prev - len + 1));
    else
      first = uniform(1, prev);
    c.last.push_back(next);
    c.occurrence.push_back(first);
  }
  for (int s = 1; s <= n; ++s) {
    if (uniform(0, 7) != 0) continue;
    std::vector<Rep> here;
    for (int k = uniform(1, 3); k > 0; --k) {
      const int p = uniform(2, 8);
      here.emplace_back(p, s, std::min(n + 1, s + 2 * p + uniform(0, 16)));
    }
    std::stable_sort(here.begin(), here.end(), [](const Rep &a, const Rep &b) { return std::get<2>(a) < std::get<2>(b); });
    c.runs.insert(c.runs.end(), here.begin(), here.end());
  }
  return c;
}

// Every start list, one after the other, and where each one begins.
struct StartLists {
  std::vector<Rep> runs;
  std::vector<size_t> begins;
};

inline void LoadStartLists(const RandomCopying &c) {
  presortLists = sortedLists = NewListArray(c.n + 2);
  for (auto r = c.runs.rbegin(); r != c.runs.rend(); ++r) {
    RepNode *node = NewRepNode(std::get<0>(*r), std::get<1>(*r), std::get<2>(*r));
    node->next = sortedLists[std::get<1>(*r)];
    sortedLists[std::get<1>(*r)] = node;
  }
}

inline StartLists TakeStartLists(int n) {
  StartLists lists;
  for (int s = 0; s <= n + 1; ++s) {
    lists.begins.push_back(lists.runs.size());
    for (const RepNode *node = sortedLists[s]; node != nullptr; node = node->next)
      lists.runs.emplace_back(node->period, node->initPstn, node->endPstn);
  }
  lists.begins.push_back(lists.runs.size());
  return lists;
}

// The start lists after `copy` ran, with a budget of `threads`, on start
// lists holding the runs of `c`; the lists are released.
inline StartLists CopiedLists(const RandomCopying &c, int threads, const std::function<void()> &copy) {
  LoadStartLists(c);
  SetThreadBudget(threads);
  copy();
  SetThreadBudget(1);
  StartLists lists = TakeStartLists(c.n);
  FreeListArray(sortedLists, c.n + 2);
  presortLists = nullptr;
  return lists;
}

// How `copy` ended, with a budget of `threads`, when the `refused`-th
// allocation from its start was refused: its status, what it wrote and the
// start lists as it left them. Everything it held is released.
struct RefusedCopying {
  int status = 0;
  std::string written;
  StartLists lists;
};

inline RefusedCopying CopiedUntilRefused(const RandomCopying &c, int threads, std::uint64_t refused,
                                         const std::function<void()> &copy) {
  // Both from an empty pool, whose blocks count as allocations too; the
  // records of a list cut short are released with the rest.
  ReleaseRepNodePool();
  TrackAllocations(true);
  LoadStartLists(c);
  FILE *const streams = std::tmpfile();
  threadStdout = threadStderr = streams;
  embeddedRun = true;
  SetThreadBudget(threads);
  RefusedCopying r;
  RefuseAllocation(refused);
  try {
    copy();
  } catch (const RunEnded &end) {
    r.status = end.code;
  }
  RefuseAllocation(0);
  SetThreadBudget(1);
  embeddedRun = false;
  threadStdout = threadStderr = nullptr;
  r.written = FileText(streams);
  std::fclose(streams);
  r.lists = TakeStartLists(c.n);
  ReleaseRepNodePool();
  ReleaseLiveAllocations();
  TrackAllocations(false);
  sortedLists = presortLists = nullptr;
  return r;
}

// The copying on the helpers of a budget of 4 makes the lists of one
// thread, record for record, and makes many copies.
inline void ExpectCopiesAsOneThread(const RandomCopying &c, const std::function<void()> &copy) {
  const StartLists one = CopiedLists(c, 1, copy), helped = CopiedLists(c, 4, copy);
  EXPECT_GT(one.runs.size(), 2 * c.runs.size()) << "few copies";
  if (one.runs == helped.runs && one.begins == helped.begins) return;
  for (size_t s = 0; s + 1 < one.begins.size(); ++s) {
    auto list = [s](const StartLists &l) {
      return std::vector<Rep>(l.runs.begin() + static_cast<std::ptrdiff_t>(l.begins[s]),
                              l.runs.begin() + static_cast<std::ptrdiff_t>(l.begins[s + 1]));
    };
    ASSERT_EQ(list(helped), list(one)) << "start " << s;
  }
}
