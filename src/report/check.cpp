#include "report/check.h"
#include "common/streams.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/runs.h"
#include "common/alloc.h"
#include "common/status.h"
#include "driver/closing.h"
#include "driver/params.h"
#include "exact/maxreps.h"

constinit thread_local int initPos = 0;
constinit thread_local int endPstn = 0;
constinit thread_local int repLength = 0;

namespace {

[[noreturn]] void NoMemoryForChecking() {
  std::fprintf(Out(), "Not enough memory for checking repeats\n");
  EndRun(status::kNoMemoryCheckingRepeats, Closing::None);
}

// Scratch arrays of the check, kept from run to run.
template <class T>
using Scratch = std::vector<T, EndingAllocator<T, NoMemoryForChecking>>;

// The mismatch count of a..b - 1 for the shift q, given up as soon as it
// exceeds `limit` (the result is then limit + 1).
int CountMismatches(int a, int b, int q, int limit) {
  // counted[x - a]: a mismatch at x that was counted.
  static thread_local Scratch<char> counted;
  if (b - a <= q) return 0;  // no pair one shift apart
  if (counted.size() < static_cast<size_t>(b - a)) counted.resize(static_cast<size_t>(b - a));
  const char *x1 = seq_original1;
  char *c = counted.data();
  int count = 0;
  // The first period has no pair two shifts back.
  const int mid = a + 2 * q < b ? a + 2 * q : b;
  int x = a + q;
  for (; x < mid; ++x) {
    const int take = x1[x] != x1[x - q];
    c[x - a] = static_cast<char>(take);
    count += take;
    if (count > limit) return count;
  }
  // Without branches on the letters, which follow no pattern.
  for (; x < b; ++x) {
    const int differs = x1[x] != x1[x - q];
    const int echoes = (x1[x] == x1[x - 2 * q]) & c[x - q - a];
    const int take = differs & (echoes ^ 1);
    c[x - a] = static_cast<char>(take);
    count += take;
    if (count > limit) break;
  }
  return count;
}

}  // namespace

int MismatchCount(int a, int b, int q) { return CountMismatches(a, b, q, INT_MAX); }

// Smallest period of the letters a..b - 1 (prefix function).
int SmallestPeriod(int a, int b) {
  static thread_local Scratch<int> border;
  const int len = b - a;
  const char *x = seq_original1 + a;
  if (border.size() < static_cast<size_t>(len) + 1) border.resize(static_cast<size_t>(len) + 1);
  border[0] = -1;
  int k = -1;
  for (int i = 0; i < len; ++i) {
    while (k >= 0 && x[k] != x[i]) k = border[static_cast<size_t>(k)];
    border[static_cast<size_t>(i) + 1] = ++k;
  }
  return len - border[static_cast<size_t>(len)];
}

int CheckRun1(const RepNode *run) {
  endPstn = run->endPstn;
  repLength = endPstn - initPos;
  long long len = repLength;
  int best = run->period;
  int count = MismatchCount(initPos, endPstn, best);
  int smallest = 0;  // smallest period of the run's letters, once needed
  int first = best - 1 < repLength / 2 ? best - 1 : repLength / 2;
  for (int q = first; q >= 1; --q) {
    if (count == 0) {
      // The run repeats exactly with period best, so q has no error exactly
      // when it is a multiple of the run's smallest period (two periods of a
      // word of at least their sum in length are multiples of the smallest).
      if (smallest == 0) smallest = SmallestPeriod(initPos, endPstn);
      if (q % smallest == 0) best = q;
      continue;
    }
    // q wins when its error rate k / (L - q) is not above count / (L - best):
    // (L - best) * k / (L - q) <= count, truncated, that is k <= limit. A
    // count beyond the limit need not be finished: on a long array of a
    // large unit most shifts fail after a few mismatches.
    long long limit = ((count + 1LL) * (len - q) - 1) / (len - best);
    int k = CountMismatches(initPos, endPstn, q, limit < INT_MAX ? static_cast<int>(limit) : INT_MAX - 1);
    if ((len - best) * k / (len - q) <= count) {
      best = q;
      count = k;
    }
  }
  return best;
}

void WriteJunkLetters() {
  std::fwrite(seq_original1 + initPos, 1, static_cast<size_t>(endPstn - initPos), junkfile);
  std::fputc('\n', junkfile);
}

void CheckQuarnPeriod() {
  if (maxperiod + 1 < actPerBnd) actPerBnd = maxperiod + 1;
  perLists = NewListArray(actPerBnd);
  if (perLists == nullptr) NoMemoryForChecking();
  constexpr int ahead = 8;  // start lists whose first run is fetched in advance
  for (initPos = 1; initPos <= maxInitPstn; ++initPos) {
    RepNode *run = initLists[initPos - 1];  // runs whose first letter is initPos
    // The records lie far apart; null is ignored.
    if (initPos + ahead <= maxInitPstn) __builtin_prefetch(initLists[initPos - 1 + ahead]);
    while (run != nullptr) {
      RepNode *next = run->next;
      int b = CheckRun1(run);
      RepNode *h = b >= minperiod && b <= maxperiod ? perLists[b] : nullptr;
      if (b < minperiod || b > maxperiod) {
        if (showjunk) {
          WriteJunkLetters();
          std::fprintf(junkfile, "is of period %d\n\n", b);
        }
        FreeRepNode(run);
      } else if (h != nullptr && h->endPstn >= endPstn) {
        FreeRepNode(run);  // inside the latest run of period b
      } else if (h != nullptr && (initPos <= h->endPstn - 2 * b || initPos == h->initPstn)) {
        h->endPstn = endPstn;
        FreeRepNode(run);
      } else {
        run->initPstn = initPos;
        run->period = b;
        run->next = h;
        perLists[b] = run;
      }
      run = next;
    }
  }
  QuarnFree(initLists);
  initLists = nullptr;
}
