#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/status.h"
#include "common/window.h"
#include "factorization/automaton.h"
#include "factorization/factorize.h"
#include "factorization/state.h"
#include "factorization/suffix_factors.h"

namespace {

struct Factors {
  int m = 0;
  std::vector<int> bounds;  // entries 0..m
  std::vector<int> copies;  // begin form 0..m - 1, end form 0..m
};

// Letter codes 1..4 of a window written with a, c, g, t.
std::vector<unsigned char> Codes(const std::string &text) {
  std::vector<unsigned char> x(text.size() + 2, 0);
  for (size_t i = 0; i < text.size(); ++i) x[i + 1] = std::string("acgt").find(text[i]) + 1;
  return x;
}

// Longest word starting at s that also starts before s; its leftmost such
// start goes to *t.
int LongestEarlier(const std::vector<unsigned char> &x, int n, int s, int *t) {
  int best = 0;
  *t = 0;
  for (int c = 1; c < s; ++c) {
    int l = 0;
    while (s + l <= n && x[c + l] == x[s + l]) ++l;
    if (l > best) {
      best = l;
      *t = c;
    }
  }
  return best;
}

// The factorization by its plain definition, quadratic.
Factors PlainFactorize(const std::vector<unsigned char> &x, int form) {
  const int n = static_cast<int>(x.size()) - 2;
  Factors f;
  f.bounds = {0, 1};
  f.copies = {0};
  if (form == 1) {
    for (int s = 2; s <= n;) {
      int t;
      int l = LongestEarlier(x, n, s, &t);
      if (l == 0) {
        f.copies.push_back(s - 1);
        f.bounds.push_back(s);
        s += 1;
      } else {
        f.copies.push_back(t - 1);
        f.bounds.push_back(s + l - 1);
        s += l;
      }
    }
  } else {
    f.copies.push_back(1);
    for (int s = 2; s <= n + 1;) {
      if (s == n + 1) {
        f.bounds.push_back(n + 1);
        f.copies.push_back(n + 1);
        break;
      }
      int t;
      int l = LongestEarlier(x, n, s, &t);
      f.bounds.push_back(s + l);
      f.copies.push_back(l == 0 ? s : t + l);
      s += l + 1;
    }
  }
  f.m = static_cast<int>(f.bounds.size()) - 1;
  return f;
}

// Runs FactorizeforGDR on the window x in `form` with the trie depth D.
Factors Factorize(std::vector<unsigned char> x, int form, int D) {
  lenWrd = static_cast<int>(x.size()) - 2;
  seq_factor_copy = x.data();
  FACTYPE = form;
  PRIMEDEPTH = D;
  prDepth1 = D + 1;
  FactorRecord *r = FactorizeforGDR();
  seq_factor_copy = nullptr;
  Factors f;
  f.m = r->numFact;
  EXPECT_EQ(numFact, f.m);
  EXPECT_LE(f.m, sizeFact);
  EXPECT_EQ(r->bounds, form == 1 ? factorBgns : factorEnds);
  EXPECT_EQ(r->copies, form == 1 ? copyBgns : copyEnds);
  f.bounds.assign(r->bounds, r->bounds + f.m + 1);
  f.copies.assign(r->copies, r->copies + f.m + (form == 1 ? 0 : 1));
  std::free(r->bounds);
  std::free(r->copies);
  std::free(r);
  return f;
}

void ExpectSame(const Factors &want, const Factors &got, const std::string &what) {
  EXPECT_EQ(want.m, got.m) << what;
  EXPECT_EQ(want.bounds, got.bounds) << what;
  EXPECT_EQ(want.copies, got.copies) << what;
}

std::string FormName(int form) { return form == 1 ? "begin form" : "end form"; }

TEST(Factorize, WorkedWindows) {
  struct Case {
    std::string text;
    int form;
    std::vector<int> bounds, copies;
  };
  const Case cases[] = {
      {"a", 1, {0, 1}, {0}},
      {"a", 0, {0, 1, 2}, {0, 1, 2}},
      {"aaaaaaaaaa", 1, {0, 1, 10}, {0, 0}},
      {"aaaaaaaaaa", 0, {0, 1, 11}, {0, 1, 10}},
      {"acgt", 1, {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
      {"acgt", 0, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case &c : cases) {
    for (int D : {1, 4}) {
      Factors f = Factorize(Codes(c.text), c.form, D);
      std::string what = c.text + ", " + FormName(c.form) + ", D = " + std::to_string(D);
      EXPECT_EQ(f.m, static_cast<int>(c.bounds.size()) - 1) << what;
      EXPECT_EQ(f.bounds, c.bounds) << what;
      EXPECT_EQ(f.copies, c.copies) << what;
    }
  }
}

// Windows of every kind the tree handles differently: random over 1 to 4
// letters, single-letter and short-period stretches, mutated repeats and
// Fibonacci words.
std::string MakeWindow(std::mt19937 &rng, int kind, int length) {
  auto pick = [&](int k) { return static_cast<int>(rng() % k); };
  const int letters = 1 + pick(4);
  std::string alphabet = "acgt";
  std::shuffle(alphabet.begin(), alphabet.end(), rng);
  auto letter = [&]() { return alphabet[pick(letters)]; };
  std::string s;
  switch (kind) {
    case 0:  // random
      while (static_cast<int>(s.size()) < length) s += letter();
      break;
    case 1:  // stretches of one letter and of short periods, with random joins
      while (static_cast<int>(s.size()) < length) {
        std::string unit;
        for (int p = 1 + pick(6); p > 0; --p) unit += letter();
        for (int r = 1 + pick(40); r > 0; --r) s += unit;
        for (int j = pick(4); j > 0; --j) s += letter();
      }
      break;
    case 2: {  // copies of one block with a few point changes each
      std::string block;
      for (int b = 1 + pick(300); b > 0; --b) block += letter();
      while (static_cast<int>(s.size()) < length) {
        std::string copy = block;
        for (int e = pick(4); e > 0; --e) copy[pick(copy.size())] = letter();
        s += copy;
      }
      break;
    }
    default: {  // Fibonacci word over two letters
      std::string a(1, alphabet[0]), b(1, alphabet[1]);
      while (static_cast<int>(b.size()) < length) {
        std::string next = b + a;
        a = b;
        b = next;
      }
      s = b;
    }
  }
  s.resize(length);
  return s;
}

TEST(Factorize, MatchesPlainDefinitionAtEveryDepth) {
  std::mt19937 rng(20261223);
  for (int round = 0; round < 2400; ++round) {
    int length;
    if (round % 100 == 99)
      length = 2000 + rng() % 2000;
    else if (round % 10 == 9)
      length = 200 + rng() % 800;
    else
      length = 1 + rng() % 120;
    std::string text = MakeWindow(rng, round % 4, length);
    std::vector<unsigned char> x = Codes(text);
    for (int form : {1, 0}) {
      Factors want = PlainFactorize(x, form);
      for (int D = 1; D <= 10; ++D) {
        Factors got = Factorize(x, form, D);
        ExpectSame(want, got, FormName(form) + ", D = " + std::to_string(D) + ", " + text);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// One letter repeated: the second factor goes through a chain of secondary
// nodes, one per position after its first D + 1 letters, across three node
// arrays.
TEST(Factorize, LongSingleLetterWindow) {
  const int n = 25000;
  std::vector<unsigned char> x(n + 2, 1);
  x[0] = x[n + 1] = 0;
  for (int D : {1, 4, 10}) {
    Factors begin = Factorize(x, 1, D);
    EXPECT_EQ(begin.bounds, (std::vector<int>{0, 1, n}));
    EXPECT_EQ(begin.copies, (std::vector<int>{0, 0}));
    EXPECT_EQ(numSecNod, n - D - 1);
    EXPECT_EQ(numSecArr, 2);
    Factors end = Factorize(x, 0, D);
    EXPECT_EQ(end.bounds, (std::vector<int>{0, 1, n + 1}));
    EXPECT_EQ(end.copies, (std::vector<int>{0, 1, n}));
  }
}

// The factors that `factorize` (n, bounds, copies; returning m) gives for
// the window x in `form`.
template <class Factorize>
Factors Collect(const std::vector<unsigned char> &x, int form, Factorize factorize) {
  const int n = static_cast<int>(x.size()) - 2;
  Factors f;
  f.bounds.assign(n + 2, -1);
  f.copies.assign(n + 2, -1);
  f.m = factorize(n, f.bounds.data(), f.copies.data());
  f.bounds.resize(f.m + 1);
  f.copies.resize(f.m + (form == 1 ? 0 : 1));
  return f;
}

Factors ByAutomaton(const std::vector<unsigned char> &x, int form) {
  return Collect(x, form, [&](int n, int *bounds, int *copies) {
    return FactorizeByAutomaton(x.data(), n, form, bounds, copies, status::kNoMemoryFactorization);
  });
}

// The automaton that takes over from the trie pass on degenerate windows
// gives the factors of the plain definition too.
TEST(Factorize, AutomatonMatchesPlainDefinition) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 600; ++round) {
    int length = round % 50 == 49 ? 1000 + rng() % 3000 : 1 + rng() % 200;
    std::vector<unsigned char> x = Codes(MakeWindow(rng, round % 4, length));
    const int n = static_cast<int>(x.size()) - 2;
    for (int form : {1, 0}) {
      ExpectSame(PlainFactorize(x, form), ByAutomaton(x, form), FormName(form) + ", n = " + std::to_string(n));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The factorization on several threads from the suffix array, against the
// plain definition on short windows of every kind and against the automaton
// on long ones (whose sort runs its doublings and whose walks meet across
// many pieces).
Factors BySuffixArray(const std::vector<unsigned char> &x, int form, int threads) {
  return Collect(x, form, [&](int n, int *bounds, int *copies) {
    return FactorizeBySuffixArray(x.data(), n, form, bounds, copies, threads);
  });
}

// The end form found beside the begin form.
Factors EndFormBeside(const std::vector<unsigned char> &x, int threads) {
  EndFormFactors end;
  Collect(x, 1, [&](int n, int *bounds, int *copies) {
    return FactorizeBySuffixArray(x.data(), n, 1, bounds, copies, threads, &end);
  });
  Factors f;
  f.m = end.m;
  f.bounds = end.bounds;
  f.copies = end.copies;
  return f;
}

TEST(Factorize, SuffixArrayMatchesPlainDefinition) {
  std::mt19937 rng(20261226);
  for (int round = 0; round < 400; ++round) {
    int length = round % 40 == 39 ? 1000 + rng() % 3000 : 2 + rng() % 200;
    std::vector<unsigned char> x = Codes(MakeWindow(rng, round % 4, length));
    for (int form : {1, 0}) {
      Factors want = PlainFactorize(x, form);
      for (int threads : {2, 7}) {
        const std::string what = FormName(form) + ", n = " + std::to_string(length) + ", threads " + std::to_string(threads);
        ExpectSame(want, BySuffixArray(x, form, threads), what);
        if (form == 0) ExpectSame(want, EndFormBeside(x, threads), what + ", beside the begin form");
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(Factorize, SuffixArrayMatchesAutomatonOnLongWindows) {
  std::mt19937 rng(20261227);
  std::vector<std::string> windows;
  for (int kind = 0; kind < 4; ++kind) windows.push_back(MakeWindow(rng, kind, 80000 + kind * 30011));
  // A long exact array, a near-homopolymer, and random letters with copies
  // of earlier stretches pasted in.
  std::string array;
  while (array.size() < 60000) array += "acgtttagcaggatc";
  windows.push_back(array);
  std::string homopolymer(90000, 'a');
  for (int i = 1; i < 40; ++i) homopolymer[static_cast<size_t>(i * 2203)] = "cgt"[i % 3];
  windows.push_back(homopolymer);
  std::string pasted = MakeWindow(rng, 0, 20000);
  while (pasted.size() < 120000) {
    const size_t from = rng() % pasted.size(), length = 1 + rng() % 5000;
    pasted += pasted.substr(from, length) + MakeWindow(rng, 0, 1 + rng() % 300);
  }
  windows.push_back(pasted);
  for (const std::string &text : windows) {
    std::vector<unsigned char> x = Codes(text);
    const int n = static_cast<int>(x.size()) - 2;
    for (int form : {1, 0}) {
      Factors want = ByAutomaton(x, form);
      for (int threads : {3}) {
        ExpectSame(want, form == 1 ? BySuffixArray(x, form, threads) : EndFormBeside(x, threads),
                   FormName(form) + ", n = " + std::to_string(n) + ", threads " + std::to_string(threads));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A window that one word of a few letters fills is left to the trie pass.
TEST(Factorize, SuffixArrayDeclinesSingleLetterWindows) {
  std::vector<unsigned char> x((1 << 20) + 20002, 3);
  x.front() = x.back() = 0;
  std::vector<int> bounds(x.size()), copies(x.size());
  EXPECT_EQ(FactorizeBySuffixArray(x.data(), static_cast<int>(x.size()) - 2, 1, bounds.data(), copies.data(), 3), 0);
}

// A single-letter stretch broken by one change: in the trie pass the
// occurrence list of the first stretch would move down one node per letter
// of the second, so the window is factorized by the automaton instead.
TEST(Factorize, BrokenSingleLetterStretch) {
  const int m = 20000;
  std::vector<unsigned char> x = Codes(std::string(m, 'a') + "c" + std::string(m - 1, 'a'));
  for (int D : {4, 10}) {
    Factors begin = Factorize(x, 1, D);
    EXPECT_EQ(begin.bounds, (std::vector<int>{0, 1, m, m + 1, 2 * m}));
    EXPECT_EQ(begin.copies, (std::vector<int>{0, 0, m, 0}));
    Factors end = Factorize(x, 0, D);
    EXPECT_EQ(end.bounds, (std::vector<int>{0, 1, m + 1, 2 * m + 1}));
    EXPECT_EQ(end.copies, (std::vector<int>{0, 1, m, m}));
  }
}

// A varied window that makes more than 10000 secondary nodes, so that nodes
// are split and merged in the second node array too.
TEST(Factorize, WindowNeedingSecondNodeArray) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 80000) text += "acgt"[rng() % 4];
  std::vector<unsigned char> x = Codes(text);
  for (int form : {1, 0}) {
    Factors want = PlainFactorize(x, form);
    ExpectSame(want, Factorize(x, form, 4), FormName(form));
    EXPECT_GE(numSecArr, 1) << numSecNod << " nodes";
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Factorizes a window of 50 million letters in a process that has only
// `spareMb` MiB of address space left, its messages sent to standard error.
// The arrays come in the order: copies and bounds (some 21 MB each), the
// primary tree (tiny at D = 1), the room for 5001 node arrays (1 GB) and
// lvList (200 MB); no letter is read before they are all had.
void FactorizeWithSpare(long spareMb) {
  dup2(2, 1);
  long pages = 0;
  FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::exit(99);
  std::fclose(statm);
  rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (spareMb << 20);
  rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  lenWrd = 50000000;
  FACTYPE = 1;
  PRIMEDEPTH = 1;
  prDepth1 = 2;
  FactorizeforGDR();
}

TEST(FactorizeDeathTest, EachAllocationFailureHasItsMessageAndStatus) {
  EXPECT_EXIT(FactorizeWithSpare(10), ::testing::ExitedWithCode(29),
              "^Not enough memory for factorization\n$");
  EXPECT_EXIT(FactorizeWithSpare(30), ::testing::ExitedWithCode(30),
              "^Not enough memory for factorization\n$");
  EXPECT_EXIT(FactorizeWithSpare(100), ::testing::ExitedWithCode(11),
              "^Can't allocate memory for first secondary array\n$");
  EXPECT_EXIT(FactorizeWithSpare(1100), ::testing::ExitedWithCode(10),
              "^Can't allocate memory for factorization\n$");
}
#endif

TEST(Factorize, GuessDepth) {
  const struct {
    int length, depth;
  } cases[] = {{1, 4}, {1000, 4}, {10000, 5}, {31622, 5}, {31623, 6}, {100000, 7},
               {1000000, 9}, {3162277, 9}, {3162278, 10}, {4639675, 10},
               {9999999, 10}, {10000000, 11}, {2147483647, 11}};
  for (const auto &c : cases) {
    guessDepth(c.length);
    EXPECT_EQ(PRIMEDEPTH, c.depth) << c.length;
    EXPECT_EQ(prDepth1, c.depth + 1) << c.length;
  }
}

}  // namespace
