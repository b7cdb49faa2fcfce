#include "encoding/recode.h"
#include "common/streams.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/random.h"
#include "common/status.h"
#include "common/window.h"
#include "common/fatal.h"
#include "common/params.h"

namespace {

// The code of each byte as a letter of the window: 1..4 for a, c, g, t in
// either case, 5 for an ambiguous base, 0 for any other byte.
constexpr std::array<unsigned char, 256> kLetterCodes = [] {
  std::array<unsigned char, 256> codes{};
  const char *letters = "acgtn";
  for (int k = 0; k < 5; ++k) {
    codes[static_cast<unsigned char>(letters[k])] = static_cast<unsigned char>(k + 1);
    codes[static_cast<unsigned char>(letters[k] - 'a' + 'A')] = static_cast<unsigned char>(k + 1);
  }
  return codes;
}();

int LetterCode(char c) { return kLetterCodes[static_cast<unsigned char>(c)]; }

// The draw of an ambiguous base.
int DrawBase(RandomDraws &draws) { return draws.Next() % 4 + 1; }

// Walks the window, rewriting each letter into the case of `letters`
// ("acgt" or "ACGT") and storing its code; N and n are drawn at random.
void Recode(int L, const char *letters, const char *warning) {
  char *x = seq_original1;
  unsigned char *codes = seq_factor_copy;
  // The letters by code, held here so that the writes to the window are not
  // taken to change them.
  const char out[5] = {0, letters[0], letters[1], letters[2], letters[3]};
  int replaced = 0;
  int i = 1;
  for (;; ++i) {
    int code = LetterCode(x[i]);
    if (code >= 1 && code <= 4) {
      x[i] = out[code];
      codes[i] = static_cast<unsigned char>(code);
      continue;
    }
    // The walk ends at the zero of the frame; a zero byte before it is a
    // byte that is no letter.
    if (i > L) break;
    if (code == 0) {
      std::fprintf(Out(), "Error: input sequence has incorrect symbol %c at position %d\n", x[i],
                   i + start_pstn);
      EndRun(status::kBadLetter, Closing::Window);
    }
    if (code == 5) {
      replaced += 1;
      if (static_cast<double>(replaced) / L > 0.05) {
        std::fputs("Error: Too many N's in the window\n", Err());
        EndRun(status::kTooManyN, Closing::Window);
      }
      code = DrawBase(threadDraws);
    }
    x[i] = out[code];
    codes[i] = static_cast<unsigned char>(code);
  }
  seq_factor_copy[L + 1] = 0;
  if (replaced > 0) {
    PutLine(warning);
  }
  if (verbose >= 3) std::fprintf(Out(), "Length of input window : %d\n", L);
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

bool RecodeLetters(char *window, int L, RandomDraws &draws) {
  const char *letters = static_cast<signed char>(window[0]) < 'a' ? "ACGT" : "acgt";
  char *x = window - 1;
  int replaced = 0;
  int i = 1;
  for (; x[i] != 0; ++i) {
    int code = LetterCode(x[i]);
    if (code == 0) return false;
    if (code == 5) {
      replaced += 1;
      if (static_cast<double>(replaced) / L > 0.05) return false;
      code = DrawBase(draws);
    }
    x[i] = letters[code - 1];
  }
  return i == L + 1;
}
