#include "report/check.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "approximate/global_factors.h"
#include "approximate/runs.h"
#include "driver/closing.h"
#include "driver/params.h"
#include "exact/maxreps.h"

int initPos = 0;
int endPstn = 0;
int repLength = 0;

namespace {

// The mismatch count of a..b - 1 for the shift q, given up as soon as it
// exceeds `limit` (the result is then limit + 1).
int CountMismatches(int a, int b, int q, int limit) {
  // counted[x - a]: a mismatch at x that was counted.
  static std::vector<char> counted;
  if (b - a <= q) return 0;  // no pair one shift apart
  if (counted.size() < static_cast<size_t>(b - a)) counted.resize(static_cast<size_t>(b - a));
  const char *x1 = seq_original1;
  int count = 0;
  for (int x = a + q; x < b; ++x) {
    bool take = x1[x] != x1[x - q];
    if (take && x >= a + 2 * q && x1[x] == x1[x - 2 * q] && counted[x - q - a]) take = false;
    counted[x - a] = take;
    count += take;
    if (count > limit) break;
  }
  return count;
}

}  // namespace

int MismatchCount(int a, int b, int q) { return CountMismatches(a, b, q, INT_MAX); }

int CheckRun1(const RepNode *run) {
  endPstn = run->endPstn;
  repLength = endPstn - initPos;
  long long len = repLength;
  int best = run->period;
  int count = MismatchCount(initPos, endPstn, best);
  int first = best - 1 < repLength / 2 ? best - 1 : repLength / 2;
  for (int q = first; q >= 1; --q) {
    // q wins when its error rate k / (L - q) is not above count / (L - best):
    // (L - best) * k / (L - q) <= count, truncated, that is k <= limit. A
    // count beyond the limit need not be finished: on a long array of a
    // large unit most shifts fail after a few mismatches.
    long long limit = count > 0 ? ((count + 1LL) * (len - q) - 1) / (len - best) : 0;
    int k = CountMismatches(initPos, endPstn, q, limit < INT_MAX ? static_cast<int>(limit) : INT_MAX - 1);
    bool better = count > 0 ? (len - best) * k / (len - q) <= count : k == 0;
    if (better) {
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
  if (perLists == nullptr) {
    std::printf("Not enough memory for checking repeats\n");
    EndRun(44, Closing::None);
  }
  for (initPos = 1; initPos <= maxInitPstn; ++initPos) {
    RepNode *run = initLists[initPos - 1];  // runs whose first letter is initPos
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
  std::free(initLists);
  initLists = nullptr;
}
