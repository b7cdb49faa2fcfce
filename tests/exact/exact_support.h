// Helpers of the exact-search tests: run parameters, framed windows, the
// listing captured from the XML form, and a brute-force enumeration of the
// maximal repetitions of a word.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/window.h"
#include "exact/maxreps.h"

namespace exact_test {

// A repetition, 1-based positions of its first and last letter.
struct Rep {
  int start, end, period;
  std::vector<std::string> units;
  bool operator==(const Rep &o) const {
    return start == o.start && end == o.end && period == o.period;
  }
};

inline void PrintTo(const Rep &r, std::ostream *os) {
  *os << "[" << r.start << ".." << r.end << " p" << r.period << "]";
}

struct Bounds {
  int minperiod = 1, maxperiod = 1 << 30, minsize = 1, maxsize = 1 << 30;
  float minexponent = 1.0f;
  int allowsmall = 0;
};

inline void SetBounds(const Bounds &b) {
  lim = 0;
  minperiod = b.minperiod;
  maxperiod = b.maxperiod;
  minsize = b.minsize;
  maxsize = b.maxsize;
  minexponent = b.minexponent;
  allowsmall = b.allowsmall;
  verbose = 0;
  noprint = 0;
  dblMinPer = 2 * minperiod;
  // A test's window is the first of its sequence, whatever ran before it.
  start_pstn = 0;
  prevLetterCheck = 0;
  nextLetterCheck = 0;
  nrRep = 0;
  tooBigReps = 0;
}

// The listing of print_score in XML form, written into a memory stream.
class Capture {
 public:
  Capture() {
    output_file = open_memstream(&buf_, &size_);
    xmloutput = 1;
  }
  ~Capture() {
    if (output_file != nullptr) std::fclose(output_file);
    output_file = nullptr;
    xmloutput = 0;
    std::free(buf_);
  }
  std::vector<Rep> Reps() {
    std::fflush(output_file);
    std::vector<Rep> reps;
    std::string text(buf_, size_);
    size_t at = 0;
    while ((at = text.find("\t<repeat>\n", at)) != std::string::npos) {
      Rep r{};
      int length = 0;
      std::sscanf(text.c_str() + at,
                  "\t<repeat>\n\t\t<start>%d</start>\n\t\t<end>%d</end>\n\t\t<length>%d</length>\n"
                  "\t\t<period>%d</period>",
                  &r.start, &r.end, &length, &r.period);
      size_t close = text.find("\t</repeat>\n", at);
      size_t u = at;
      while ((u = text.find("<unit>", u)) != std::string::npos && u < close) {
        size_t e = text.find("</unit>", u);
        r.units.push_back(text.substr(u + 6, e - u - 6));
        u = e;
      }
      reps.push_back(r);
      at = close;
    }
    return reps;
  }

 private:
  char *buf_ = nullptr;
  size_t size_ = 0;
};

// A window framed as the drivers frame it: two zero bytes before the first
// letter and one after the last.
struct Frame {
  std::vector<char> bytes;
  explicit Frame(const std::string &letters) : bytes(letters.size() + 3, 0) {
    std::memcpy(bytes.data() + 2, letters.data(), letters.size());
  }
  char *window() { return bytes.data() + 2; }
};

// The exact search of one window processed whole; returns what it listed.
inline std::vector<Rep> ListWhole(const std::string &letters, const Bounds &b) {
  SetBounds(b);
  step = -1;
  LastWindow = 1;
  prevLetterCheck = 0;
  nextLetterCheck = 0;
  start_pstn = 0;
  nrRep = 0;
  tooBigReps = 0;
  Capture cap;
  Frame f(letters);
  maxreps(f.window(), static_cast<int>(letters.size()));
  return cap.Reps();
}

// Every maximal repetition of x with its smallest period, 1-based, in order
// of first and then last position.
inline std::vector<Rep> BruteRuns(const std::string &word) {
  std::string x(word);
  for (char &c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int n = static_cast<int>(x.size());
  std::vector<Rep> runs;
  for (int p = 1; 2 * p <= n; ++p) {
    for (int i = 0; i + p < n;) {
      if (x[i] != x[i + p]) {
        ++i;
        continue;
      }
      int j = i;
      while (j + p < n && x[j] == x[j + p]) ++j;
      if (j - i >= p) {
        // [i, j + p - 1]; a smaller period of a run of length >= 2p divides p
        bool smaller = false;
        for (int d = 1; d < p && !smaller; ++d) {
          if (p % d) continue;
          bool ok = true;
          for (int k = i; k + d <= j + p - 1 && ok; ++k) ok = x[k] == x[k + d];
          smaller = ok;
        }
        if (!smaller) runs.push_back(Rep{i + 1, j + p, p, {}});
      }
      i = j;
    }
  }
  std::sort(runs.begin(), runs.end(), [](const Rep &a, const Rep &b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return runs;
}

// The user's bounds and the size rule on a run with its smallest period.
inline bool WithinBounds(const Rep &r, const Bounds &b, int maxPerBound) {
  int len = r.end - r.start + 1;
  if (r.period < b.minperiod || r.period > maxPerBound) return false;
  if (len - r.period < 9 && !b.allowsmall) return false;
  if (len < b.minsize || len > b.maxsize) return false;
  return static_cast<float>(len) / static_cast<float>(r.period) >= b.minexponent;
}

// Random words rich in repetitions.
class WordMaker {
 public:
  explicit WordMaker(unsigned seed) : rng_(seed) {}
  int Uniform(int lo, int hi) { return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::string Random(int n, int sigma) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "acgt"[Uniform(0, sigma - 1)];
    return s;
  }
  std::string Fibonacci(int n) {
    std::string a = "a", b = "ac";
    while (static_cast<int>(b.size()) < n) {
      std::string c = b + a;
      a = b;
      b = c;
    }
    return b.substr(0, n);
  }
  // Random background with planted repeated units and single-letter stretches.
  std::string Planted(int n, int sigma) {
    std::string s;
    while (static_cast<int>(s.size()) < n) {
      int kind = Uniform(0, 3);
      if (kind == 0) {
        s += Random(Uniform(1, 12), sigma);
      } else if (kind == 1) {
        s += std::string(Uniform(2, 25), "acgt"[Uniform(0, sigma - 1)]);
      } else {
        std::string unit = Random(Uniform(1, 9), sigma);
        int copies = Uniform(2, 8);
        for (int c = 0; c < copies; ++c) s += unit;
        s += unit.substr(0, Uniform(0, static_cast<int>(unit.size()) - 1));
      }
    }
    return s.substr(0, n);
  }
  std::string Any(int n) {
    switch (Uniform(0, 4)) {
      case 0: return Random(n, Uniform(2, 4));
      case 1: return Fibonacci(n);
      case 2: return std::string(n, 'a');
      default: return Planted(n, Uniform(2, 4));
    }
  }
  // The same word, each letter in a random case.
  std::string MixCase(const std::string &s) {
    std::string t(s);
    for (char &c : t)
      if (Uniform(0, 1)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  }
  Bounds RandomBounds(int n) {
    Bounds b;
    b.minperiod = Uniform(0, 3) ? 1 : Uniform(2, 5);
    b.maxperiod = Uniform(0, 2) ? n / 2 : Uniform(b.minperiod, n / 2 + 1);
    b.minsize = Uniform(0, 2) ? 1 : Uniform(1, 30);
    b.maxsize = Uniform(0, 2) ? n : Uniform(b.minsize, n);
    const float exps[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    b.minexponent = exps[Uniform(0, 5)];
    b.allowsmall = Uniform(0, 1);
    return b;
  }

 private:
  std::mt19937 rng_;
};

}  // namespace exact_test
