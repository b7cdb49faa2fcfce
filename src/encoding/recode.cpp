#include "encoding/recode.h"

#include <cstdio>
#include <cstdlib>

#include "driver/closing.h"
#include "driver/params.h"
#include "driver/window.h"
#include "exact/maxreps.h"

namespace {

// Walks the window, rewriting each letter into the case of `letters`
// ("acgt" or "ACGT") and storing its code; N and n are drawn at random.
void Recode(int L, const char *letters, const char *warning) {
  char *x = seq_original1;
  int replaced = 0;
  int i = 1;
  for (; x[i] != 0; ++i) {
    int code;
    switch (x[i]) {
      case 'a': case 'A': code = 1; break;
      case 'c': case 'C': code = 2; break;
      case 'g': case 'G': code = 3; break;
      case 't': case 'T': code = 4; break;
      case 'n': case 'N':
        replaced += 1;
        if (static_cast<double>(replaced) / L > 0.05) {
          std::fputs("Error: Too many N's in the window\n", stderr);
          EndRun(17, Closing::Window);
        }
        code = std::rand() % 4 + 1;
        break;
      default:
        std::printf("Error: input sequence has incorrect symbol %c at position %d\n", x[i],
                    i + start_pstn);
        EndRun(16, Closing::Window);
    }
    x[i] = letters[code - 1];
    seq_factor_copy[i] = static_cast<unsigned char>(code);
  }
  if (i != L + 1) {
    std::printf("Error: input sequence has special zero symbol at position %d\n", i + start_pstn);
    EndRun(-9, Closing::None);
  }
  seq_factor_copy[L + 1] = 0;
  if (replaced > 0) {
    std::puts(warning);
  }
  if (verbose >= 3) std::printf("Length of input window : %d\n", L);
}

}  // namespace

void RecodeSmalSeq(int L) {
  Recode(L, "acgt",
         "Warning: symbols n in your sequence has been replaced randomly\n"
         "by {a,c,g,t}. This might have created artefact repetitions.\n");
}

void RecodeCapSeq(int L) {
  Recode(L, "ACGT",
         "Warning: symbols N in your sequence has been replaced randomly\n"
         "by {A,C,G,T}. This might have created artefact repetitions.\n");
}
