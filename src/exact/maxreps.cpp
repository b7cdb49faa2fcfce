#include "exact/maxreps.h"

#include <cstdio>
#include <cstdlib>

#include "driver/params.h"
#include "driver/window.h"
#include "encoding/recode.h"

char *seq_original = nullptr;
char *seq_original1 = nullptr;
int lenWrd = 0;
int maxPer = 0;
unsigned char *seq_factor_copy = nullptr;
int oldPerBnd = 0;

// The search after the recoding comes with the factorization and the
// extension functions; for now the window is set up and recoded only.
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

  seq_factor_copy = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(n) + 2));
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
  std::free(seq_factor_copy);
  seq_factor_copy = nullptr;
}

void ComputePerBound() {}
