// Tandem repeats with substitutions, insertions and deletions planted in
// random letters, for the tests and the benchmark of the seeds of the stage
// with indels. The draws come from std::mt19937, whose series the standard
// fixes, and are turned into letters and rates without the library's
// distributions, so that a seed gives the same text everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <string>

class PlantedText {
 public:
  explicit PlantedText(std::uint32_t seed) : rng_(seed) {}

  struct Repeat {
    int begin;  // first letter in the text, 0-based
    int end;    // one past the last
    int period;
    int errors;  // substituted, inserted and deleted letters
    // What the alignment against the unit would roughly score: +2 per
    // letter, -9 per error (the +2 it does not get and the -7 it costs).
    int Score() const { return 2 * (end - begin) - 9 * errors; }
  };

  // Appends n random letters.
  void Flank(int n) {
    for (int i = 0; i < n; ++i) text_ += Letter();
  }

  // Appends copies * period letters of a random unit repeated, each letter
  // substituted with probability `substitutions` (by another letter),
  // deleted with probability indels / 2, or followed by an inserted random
  // letter with probability indels / 2.
  Repeat Plant(int period, double copies, double substitutions, double indels) {
    std::string unit;
    for (int i = 0; i < period; ++i) unit += Letter();
    Repeat r{static_cast<int>(text_.size()), 0, period, 0};
    const int letters = static_cast<int>(copies * period + 0.5);
    for (int i = 0; i < letters; ++i) {
      const double indel = Uniform();
      if (indel < indels / 2) {
        ++r.errors;
        continue;
      }
      char c = unit[i % period];
      if (Uniform() < substitutions) {
        ++r.errors;
        c = Other(c);
      }
      text_ += c;
      if (indel < indels) {
        ++r.errors;
        text_ += Letter();
      }
    }
    r.end = static_cast<int>(text_.size());
    return r;
  }

  const std::string &Text() const { return text_; }
  std::string &Text() { return text_; }

  // A draw in [0, 1).
  double Uniform() { return (rng_() >> 8) * (1.0 / (1 << 24)); }
  // A draw in [0, n).
  int Below(int n) { return static_cast<int>(Uniform() * n); }

 private:
  char Letter() { return "ACGT"[rng_() >> 30]; }
  char Other(char c) {
    const char *letters = "ACGT";
    int k = 0;
    while (letters[k] != c) ++k;
    return letters[(k + 1 + rng_() % 3) % 4];
  }

  std::mt19937 rng_;
  std::string text_;
};
