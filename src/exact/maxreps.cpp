#include "exact/maxreps.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "driver/params.h"
#include "driver/window.h"
#include "driver/closing.h"
#include "encoding/recode.h"
#include "exact/extension.h"
#include "exact/listing.h"
#include "exact/sorting.h"
#include "factorization/factorize.h"

char *seq_original = nullptr;
char *seq_original1 = nullptr;
int lenWrd = 0;
int maxPer = 0;
unsigned char *seq_factor_copy = nullptr;
int oldPerBnd = 0;

void maxreps(char *window, int n) {
  seq_original = window;
  seq_original1 = window - 1;
  lenWrd = n;
  if (verbose >= 2) {
    std::printf("input : %s\n", window);
    std::printf("length : %d\n", n);
  }
  int h = LastWindow ? n / 2 : step / 2;
  maxPer = h < maxperiod ? h : maxperiod;
  if (verbose >= 1) std::printf("Maximal possible period of repeats is %d\n\n", maxPer);

  seq_factor_copy = static_cast<unsigned char *>(QuarnMalloc(static_cast<size_t>(n) + 2));
  if (seq_factor_copy == nullptr) {
    std::fputs("Not enough memory for saving the repetitions\n", stderr);
    EndRun(20, Closing::Window);
  }
  seq_factor_copy[0] = 0;
  if (static_cast<signed char>(window[0]) < 'a')
    RecodeCapSeq(n);
  else
    RecodeSmalSeq(n);
  if (verbose >= 2) {
    std::printf("recoded seq: ");
    for (int i = 1; i <= n; ++i) std::printf("%1d", seq_factor_copy[i]);
    std::printf("\n");
  }

  FACTYPE = 1;
  guessDepth(n);
  FactorRecord *r = FactorizeforGDR();
  if (lim >= 1) {
    ComputePerBound();
  } else {
    QuarnFree(seq_factor_copy);
    seq_factor_copy = nullptr;
  }
  const int m = r->numFact;
  if (verbose >= 1) std::printf("s-factorization : %d factors\n", m);

  presortLists = NewListArray(static_cast<long>(n) + 2);
  if (presortLists == nullptr) {
    std::fputs("Not enough memory for saving the repetitions\n", stderr);
    EndRun(20, Closing::Window);
  }
  const int *B = r->bounds;
  for (int i = 1; i <= m - 1; ++i) {
    if (verbose >= 1) std::printf(" s-fact: [%d, %d]\n", B[i], B[i + 1]);
    mainrepets(B[i - 1], B[i], B[i + 1]);
  }
  finalrepets(B[m - 1], B[m]);
  if (verbose >= 1) std::printf("repetitions of type 1 : OK.\n");

  EmergSortFirstTypeRepeats();
  if (verbose >= 1) std::printf("sorting m-repets of type 1 : OK.\n");
  if (verbose >= 2) std::printf("now repetitions of type 2 \n");
  FindSecondTypeExactRepeats();
  if (verbose >= 1) std::printf("finding repetitions of type 2 : OK.\n");
  QuarnFree(r);

  if (lim >= 1)
    Savequarn();
  else
    Showquarn();
}

void ComputePerBound() {
  const int m = numFact;
  const int *B = factorBgns;
  if (m <= 2) {
    std::printf("Error: number of errors is too big for this sequence\n");
    std::printf("       (or the sequence has too regular structure)\n");
    std::printf("       Run with a smaller number of errors\n");
    EndRun(71, Closing::Window);
  }
  oldPerBnd = B[2];
  for (int j = 3; j <= m; ++j)
    if (B[j] - B[j - 2] > oldPerBnd) oldPerBnd = B[j] - B[j - 2];
}
