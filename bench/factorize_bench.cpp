// Factorizes the first record of a FASTA file as one window and prints the
// speed in letters per second and the peak memory per letter.
//
//   factorize_bench FILE [begin|end] [runs] [depth]
//
// Each run factorizes the whole record once; the factors' checksum lets two
// builds or two depths be compared.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/window.h"
#include "factorization/factorize.h"
#include "factorization/state.h"

namespace {

// Letter codes of the record's letters, framed by zeros.
std::vector<unsigned char> ReadFirstRecord(const char *path) {
  FILE *in = std::fopen(path, "r");
  if (in == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    std::exit(2);
  }
  std::vector<unsigned char> x(1, 0);
  int ch = std::fgetc(in);
  if (ch == '>')
    while (ch != EOF && ch != '\n') ch = std::fgetc(in);
  while ((ch = std::fgetc(in)) != EOF && ch != '>') {
    const char *p = std::strchr("acgt", ch | 0x20);
    if (ch == '\n' || ch == '\r') continue;
    // Other letters (ambiguous bases) are taken as a, as no run depends on them here.
    x.push_back(p != nullptr && *p != '\0' ? static_cast<unsigned char>(p - "acgt" + 1) : 1);
  }
  std::fclose(in);
  x.push_back(0);
  return x;
}

long PeakRssBytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

unsigned long long Checksum(const FactorRecord *r) {
  unsigned long long h = 1469598103934665603ULL;
  for (int k = 0; k <= r->numFact; ++k) h = (h ^ static_cast<unsigned>(r->bounds[k])) * 1099511628211ULL;
  for (int k = 0; k < r->numFact; ++k) h = (h ^ static_cast<unsigned>(r->copies[k])) * 1099511628211ULL;
  return h;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [begin|end] [runs] [depth]\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> x = ReadFirstRecord(argv[1]);
  int form = argc > 2 && std::strcmp(argv[2], "end") == 0 ? 0 : 1;
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  int n = static_cast<int>(x.size()) - 2;
  long before = PeakRssBytes();
  double best = 0;
  for (int run = 1; run <= runs; ++run) {
    lenWrd = n;
    seq_factor_copy = x.data();
    FACTYPE = form;
    guessDepth(n);
    if (argc > 4) {
      PRIMEDEPTH = std::atoi(argv[4]);
      prDepth1 = PRIMEDEPTH + 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    FactorRecord *r = FactorizeforGDR();
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    double rate = n / seconds;
    if (rate > best) best = rate;
    std::printf("%s form, run %d: %d letters, D = %d, %d factors, %d secondary nodes, "
                "%.3f s, %.2f M letters/s, checksum %016llx\n",
                form ? "begin" : "end", run, n, PRIMEDEPTH, r->numFact, numSecNod, seconds,
                rate / 1e6, Checksum(r));
    std::free(r->bounds);
    std::free(r->copies);
    std::free(r);
  }
  long peak = PeakRssBytes();
  std::printf("%s form: best %.2f M letters/s; peak RSS %.2f bytes/letter "
              "(%.2f before the factorization, the record's letters)\n",
              form ? "begin" : "end", best / 1e6, static_cast<double>(peak) / n,
              static_cast<double>(before) / n);
  return 0;
}
