#include "encoding/recode.h"
#include "common/streams.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/random.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/params.h"
#include "encoding/messages.h"

namespace {

// The bases, by code - 1, in either case: a window's letters are recoded
// into the codes 1..4 and rewritten into one of the two.
constexpr char kSmall[] = "acgt";
constexpr char kCapital[] = "ACGT";
// The code of an ambiguous base, n or N, which is drawn at random.
constexpr int kAmbiguous = 5;
// A window may hold ambiguous bases up to this share of its letters.
constexpr double kMostAmbiguous = 0.05;
// What RecodedLetter gives for an ambiguous base beyond that share.
constexpr int kTooManyAmbiguous = -1;

// The code of each byte as a letter of the window: 0 for any byte that is no
// letter.
constexpr std::array<unsigned char, 256> kLetterCodes = [] {
  std::array<unsigned char, 256> codes{};
  for (int k = 0; k < 4; ++k) {
    codes[static_cast<unsigned char>(kSmall[k])] = static_cast<unsigned char>(k + 1);
    codes[static_cast<unsigned char>(kCapital[k])] = static_cast<unsigned char>(k + 1);
  }
  codes['n'] = codes['N'] = kAmbiguous;
  return codes;
}();

// The bases in the case of a window whose first letter is `first`.
const char *BasesInCaseOf(char first) { return static_cast<signed char>(first) < 'a' ? kCapital : kSmall; }

// The code 1..4 that the letter c of a window of L letters is recoded into:
// an ambiguous base is counted in `ambiguous` and drawn from `draws`, unless
// it makes too many (kTooManyAmbiguous). 0 for a byte that is no letter, the
// zero after the window among them.
inline int RecodedLetter(char c, int L, int &ambiguous, RandomDraws &draws) {
  const int code = kLetterCodes[static_cast<unsigned char>(c)];
  // One test for the four bases, the path of nearly every letter.
  if (static_cast<unsigned>(code - 1) < 4u) [[likely]] return code;
  if (code != kAmbiguous) return 0;
  ambiguous += 1;
  if (static_cast<double>(ambiguous) / L > kMostAmbiguous) return kTooManyAmbiguous;
  return draws.Next() % 4 + 1;
}

// Walks the window, rewriting each letter into the case of `letters`
// (kSmall or kCapital) and storing its code; N and n are drawn at random.
void Recode(int L, const char *letters, const char *warning) {
  char *x = seq_original1;
  unsigned char *codes = seq_factor_copy;
  // The letters by code, held here so that the writes to the window are not
  // taken to change them.
  const char out[5] = {0, letters[0], letters[1], letters[2], letters[3]};
  int replaced = 0;
  int i = 1;
  for (;; ++i) {
    const int code = RecodedLetter(x[i], L, replaced, threadDraws);
    if (code <= 0) {
      // The walk ends at the zero of the frame; a zero byte before it is a
      // byte that is no letter.
      if (i > L) break;
      if (code == kTooManyAmbiguous) {
        WriteTooManyN(start_pstn + 1, start_pstn + L);
        EndRun(status::kTooManyN, Closing::Window);
      }
      WriteBadLetter(x + i, i + start_pstn);
      EndRun(status::kBadLetter, Closing::Window);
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
  Recode(L, kSmall,
         "Warning: symbols n in your sequence has been replaced randomly\n"
         "by {a,c,g,t}. This might have created artefact repetitions.\n");
}

void RecodeCapSeq(int L) {
  Recode(L, kCapital,
         "Warning: symbols N in your sequence has been replaced randomly\n"
         "by {A,C,G,T}. This might have created artefact repetitions.\n");
}

bool RecodeLetters(char *window, int L, RandomDraws &draws) {
  const char *letters = BasesInCaseOf(window[0]);
  char *x = window - 1;
  int replaced = 0;
  int i = 1;
  for (; x[i] != 0; ++i) {
    const int code = RecodedLetter(x[i], L, replaced, draws);
    if (code <= 0) return false;
    x[i] = letters[code - 1];
  }
  return i == L + 1;
}
