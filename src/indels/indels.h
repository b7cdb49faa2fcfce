// Repetitions with insertions and deletions. A repetition is a stretch of
// text, a period p and a consensus unit u of p letters; its copies are the
// segments of the best alignment of the stretch against u repeated without
// end, starting at any rotation of u (wraparound dynamic programming). The
// alignment scores +2 per match, -7 per mismatch and -7 per inserted or
// deleted letter. The stage starts from seeds (stretches with a period that
// the searches found, or that k-mer matches at a fixed distance suggest),
// joins the seeds of one repetition, aligns, extends and trims, and keeps
// the smallest period that describes the same letters nearly as well.
//
// Nothing here reads the run parameters or the window: the caller hands in
// the letters, the seeds and the settings, so the stage can be run (and
// tested) on any text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace indels {

constexpr int kMatch = 2;
constexpr int kMismatch = -7;
constexpr int kIndel = -7;  // per inserted or deleted letter

// A smaller period is listed in place of a multiple of it (or of a period
// within 2 letters of a multiple) that covers the same letters when its
// score is at least this share of the larger one's.
constexpr double kSmallerPeriodShare = 0.9;

// The longest period the stage seeks when the run sets none.
constexpr int kDefaultMaxPeriod = 2000;

// A stretch of text with a period: 0-based, half-open.
struct Seed {
  int begin;
  int end;
  int period;
};

// The text letters of one copy: [begin, end), 0-based.
struct Copy {
  int begin;
  int end;
};

struct Repeat {
  int begin;           // first letter, 0-based
  int end;             // one past the last letter
  int period;          // the length of the unit
  std::string unit;    // the consensus, upper case, rotated so the first copy starts with unit[0]
  int score;           // the alignment's score
  int matches;         // alignment columns of two equal letters
  int mismatches;      // columns of two different letters
  int insertions;      // text letters aligned to no unit letter
  int deletions;       // unit letters aligned to no text letter
  int unitLetters;     // unit letters the alignment runs through (matches + mismatches + deletions)
  std::vector<Copy> copies;  // in order; together exactly [begin, end)

  int Columns() const { return matches + mismatches + insertions + deletions; }
  // unitLetters / period: the number of copies.
  double CopyNumber() const { return static_cast<double>(unitLetters) / period; }
};

struct Settings {
  int minScore = 50;
  int minPeriod = 1;
  int maxPeriod = 1 << 30;
  // Seeds from k-mer matches at a fixed distance (see FindKmerSeeds).
  bool kmerSeeds = true;
};

// Upper-case A, C, G or T as 0..3; anything else 4 (matches nothing).
inline int Code(char c) {
  switch (c | 0x20) {
    case 'a': return 0;
    case 'c': return 1;
    case 'g': return 2;
    case 't': return 3;
    default: return 4;
  }
}

// The repetitions of text[0, length) that the seeds lead to, each with a
// score of at least settings.minScore, at least two copies and a period in
// [minPeriod, maxPeriod], ordered by begin, end and period. Letters are
// compared without regard to case.
std::vector<Repeat> FindRepeats(const char *text, int length, std::vector<Seed> seeds,
                                const Settings &settings);

// Stretches where k-mers recur at nearly the same distance d (within 2),
// with d in [minPeriod, maxPeriod]: seeds of period d.
std::vector<Seed> FindKmerSeeds(const char *text, int length, int minPeriod, int maxPeriod);

}  // namespace indels
