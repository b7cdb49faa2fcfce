// Measures indels::FindKmerSeeds: how many planted repeats get a seed, how
// many seeds random letters give, and how long it takes.
//
//   kmer_seeds_bench planted N [SEED]   N repeats with random period (7 to
//       2,000, log-uniform), copies (2 to 10; 2.5 at the least below
//       period 20), substitutions (0-15 %) and indels (0-10 %) in random
//       flanks: the share of those scoring at least 100 that a seed
//       overlaps, by period band and error class: a seed of the period
//       within 2 letters; within 2 letters or 2 % (or within 2 letters of
//       the mean length of the copies drawn); or of a multiple or a divisor
//       of it; or of any period
//   kmer_seeds_bench random MEGABASES [SEED]   seeds on i.i.d. letters
//   kmer_seeds_bench shapes   time per letter on long repetitive shapes
//   kmer_seeds_bench speed FILE.fa[.gz]   time on each record (the best of
//       five runs) against a plain pass that computes every 8-mer code
//
// SHOW=1 lists the planted repeats that get no seed of their period (or a
// multiple or divisor), SHOW=0 all of them, with the seeds over each; in
// `shapes`, SHOW lists the first seeds of each shape.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/support/planted_repeats.h"
#include "indels/indels.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// q is p within 2 letters or 2 %.
bool SamePeriod(int q, int p) { return std::abs(q - p) <= std::max(2.0, 0.02 * p); }

// q is a multiple or a divisor of p, within 2 letters or 2 %.
bool RelatedPeriod(int q, int p) {
  for (int m = 1; m <= 10; ++m)
    if (SamePeriod(q, m * p) || SamePeriod(p, m * q)) return true;
  return false;
}

struct Tally {
  int planted = 0;
  int exact = 0;    // a seed of the period within 2 letters
  int same = 0;     // within 2 letters or 2 % (or 2 letters of the copies' mean length)
  int related = 0;  // or a multiple or a divisor
  int any = 0;      // a seed of any period
};

void PrintRow(const char *name, const Tally &t) {
  if (t.planted == 0) return;
  std::printf("  %-14s %6d  %6.3f  %6.3f  %6.3f  %6.3f\n", name, t.planted, double(t.exact) / t.planted,
              double(t.same) / t.planted, double(t.related) / t.planted, double(t.any) / t.planted);
}

int Planted(int n, unsigned seed) {
  constexpr int kPerText = 200;
  const char *bands[] = {"7-50", "51-500", "501-2000"};
  const char *classes[] = {"err 0-5%", "err 5-10%", "err 10-15%", "err 15-20%", "err >20%"};
  const char *indelClasses[] = {"indels 0-2%", "indels 2-5%", "indels 5-10%"};
  Tally byBand[3][5] = {}, byIndels[3][3] = {}, all;
  long letters = 0, seeds = 0, strays = 0;
  int missedShown = 0;
  PlantedText::Repeat missed[20];
  double substitutionRate[20], indelRate[20];
  for (int done = 0; done < n; done += kPerText) {
    PlantedText planted(seed + done);
    struct Plant {
      PlantedText::Repeat r;
      double substitutions, indels, copies;
    };
    std::vector<Plant> plants;
    for (int i = 0; i < kPerText && done + i < n; ++i) {
      planted.Flank(300 + planted.Below(1700));
      const int period = static_cast<int>(std::exp(std::log(7.0) + planted.Uniform() * std::log(2000.0 / 7)));
      double copies = 2 + planted.Uniform() * 8;
      if (period < 20) copies = std::max(copies, 2.5);
      const double s = planted.Uniform() * 0.15, d = planted.Uniform() * 0.10;
      plants.push_back({planted.Plant(period, copies, s, d), s, d, copies});
    }
    planted.Flank(2000);
    const std::string &text = planted.Text();
    letters += static_cast<long>(text.size());
    const auto found = indels::FindKmerSeeds(text.data(), static_cast<int>(text.size()), 1, 2000);
    seeds += static_cast<long>(found.size());
    for (const auto &s : found) {
      bool hit = false;
      for (const auto &p : plants) hit = hit || (s.begin < p.r.end && p.r.begin < s.end);
      strays += !hit;
    }
    for (const auto &p : plants) {
      if (p.r.Score() < 100) continue;
      bool exact = false, same = false, related = false, any = false;
      for (const auto &s : found) {
        if (s.end <= p.r.begin || p.r.end <= s.begin) continue;
        any = true;
        exact = exact || std::abs(s.period - p.r.period) <= 2;
        // Indels make the copies longer or shorter than the period: their
        // mean length drawn is as good.
        same = same || SamePeriod(s.period, p.r.period) ||
               std::abs(s.period - (p.r.end - p.r.begin) / p.copies) <= 2;
        related = related || same || RelatedPeriod(s.period, p.r.period);
      }
      if (std::getenv("SHOW") != nullptr && (std::atoi(std::getenv("SHOW")) == 0 || !related)) {
        std::printf("plant [%d,%d) p %d score %d subs %.3f ind %.3f:", p.r.begin, p.r.end, p.r.period,
                    p.r.Score(), p.substitutions, p.indels);
        for (const auto &s : found)
          if (!(s.end <= p.r.begin || p.r.end <= s.begin))
            std::printf(" [%d,%d)p%d", s.begin, s.end, s.period);
        std::printf("\n");
      }
      const int band = p.r.period <= 50 ? 0 : p.r.period <= 500 ? 1 : 2;
      const double error = static_cast<double>(p.r.errors) / (p.r.end - p.r.begin);
      const int cls = std::min(4, static_cast<int>(error / 0.05));
      const int indelClass = p.indels < 0.02 ? 0 : p.indels < 0.05 ? 1 : 2;
      for (Tally *t : {&byBand[band][cls], &byIndels[band][indelClass], &all}) {
        ++t->planted;
        t->exact += exact;
        t->same += same;
        t->any += any;
        t->related += related;
      }
      if (!related && missedShown < 20) {
        substitutionRate[missedShown] = p.substitutions;
        indelRate[missedShown] = p.indels;
        missed[missedShown++] = p.r;
      }
    }
  }
  std::printf(
      "planted repeats scoring >= 100: %d in %.1f Mb; columns: repeats, then the share with an overlapping "
      "seed of the period within 2, within 2 or 2 %% (or 2 of the copies' mean length), or a multiple or "
      "divisor of it, of any period\n",
      all.planted, letters / 1e6);
  for (int b = 0; b < 3; ++b) {
    std::printf("periods %s\n", bands[b]);
    for (int c = 0; c < 5; ++c) PrintRow(classes[c], byBand[b][c]);
    for (int c = 0; c < 3; ++c) PrintRow(indelClasses[c], byIndels[b][c]);
  }
  PrintRow("all", all);
  std::printf("seeds: %ld, of which %ld overlap no planted repeat (%.2f per Mb)\n", seeds, strays,
              strays / (letters / 1e6));
  for (int i = 0; i < missedShown; ++i) {
    const auto &r = missed[i];
    std::printf("  missed: period %d, %d letters (%.1f copies), %d errors, score %d, subs %.3f indels %.3f\n",
                r.period, r.end - r.begin, double(r.end - r.begin) / r.period, r.errors, r.Score(),
                substitutionRate[i], indelRate[i]);
  }
  return 0;
}

void Report(const char *what, const std::string &text, double seconds,
            const std::vector<indels::Seed> &seeds) {
  double length = 0, work = 0;
  for (const auto &s : seeds) {
    length += s.end - s.begin;
    work += double(s.end - s.begin) * s.period;
  }
  const double mb = text.size() / 1e6;
  std::printf(
      "%-28s %8.1f Mb %7.2f ns/letter  seeds %7zu (%.2f per Mb), %.0f letters (%.0f per Mb), "
      "length x period %.3g per letter\n",
      what, mb, seconds * 1e9 / text.size(), seeds.size(), seeds.size() / mb, length, length / mb,
      work / text.size());
}

// The seeds of text for periods up to 2,000, and the least time of `runs`
// runs.
std::vector<indels::Seed> Timed(const std::string &text, double &seconds, int runs = 1) {
  std::vector<indels::Seed> seeds;
  seconds = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    seeds = indels::FindKmerSeeds(text.data(), static_cast<int>(text.size()), 1, 2000);
    seconds = std::min(seconds, Seconds(start));
  }
  return seeds;
}

int Random(int megabases, unsigned seed) {
  PlantedText t(seed);
  t.Flank(megabases * 1000000);
  double seconds;
  const auto seeds = Timed(t.Text(), seconds);
  Report("random letters", t.Text(), seconds, seeds);
  for (std::size_t i = 0; i < seeds.size() && i < 10; ++i)
    std::printf("  seed [%d, %d) period %d\n", seeds[i].begin, seeds[i].end, seeds[i].period);
  return 0;
}

int Shapes() {
  struct Shape {
    const char *name;
    int period;
    double substitutions, indels;
  };
  const Shape shapes[] = {{"random", 0, 0, 0},           {"poly-A", 1, 0, 0},
                          {"(AC)n 1% subs", 2, 0.01, 0}, {"171-unit 3% subs 1% indels", 171, 0.03, 0.01},
                          {"171-unit exact", 171, 0, 0}, {"1500-unit 10% subs 5% indels", 1500, 0.10, 0.05}};
  for (const Shape &s : shapes) {
    PlantedText t(7);
    constexpr int kLetters = 2000000;
    if (s.period == 0)
      t.Flank(kLetters);
    else if (s.period == 1)
      t.Text().assign(kLetters, 'A');
    else
      t.Plant(s.period, double(kLetters) / s.period, s.substitutions, s.indels);
    double seconds;
    const auto seeds = Timed(t.Text(), seconds);
    Report(s.name, t.Text(), seconds, seeds);
    if (std::getenv("SHOW") != nullptr)
      for (std::size_t i = 0; i < seeds.size() && i < 12; ++i)
        std::printf("  seed [%d, %d) period %d\n", seeds[i].begin, seeds[i].end, seeds[i].period);
  }
  return 0;
}

int Speed(const char *path) {
  gzFile in = gzopen(path, "r");
  if (in == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 2;
  }
  std::vector<std::string> records;
  char line[1 << 16];
  while (gzgets(in, line, sizeof line) != nullptr) {
    if (line[0] == '>') {
      records.emplace_back();
      continue;
    }
    if (records.empty()) records.emplace_back();
    for (char *p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p) records.back() += *p;
  }
  gzclose(in);
  double total = 0, plain = 0;
  std::uint64_t checksum = 0;
  constexpr int kRuns = 5;
  for (const std::string &text : records) {
    double least = 1e30;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      std::uint32_t code = 0;
      for (char c : text) {
        code = (code << 2 | static_cast<std::uint32_t>(indels::Code(c) & 3)) & 0xffff;
        checksum += code;
      }
      least = std::min(least, Seconds(start));
    }
    plain += least;
    double seconds;
    const auto seeds = Timed(text, seconds, kRuns);
    total += seconds;
    Report("record", text, seconds, seeds);
  }
  std::printf(
      "all records: %.3f s; a plain pass computing every 8-mer code: %.3f s (ratio %.1f; checksum %llu)\n",
      total, plain, total / plain, static_cast<unsigned long long>(checksum % 1000));
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::strcmp(argv[1], "planted") == 0)
    return Planted(std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 1);
  if (argc >= 3 && std::strcmp(argv[1], "random") == 0)
    return Random(std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 1);
  if (argc == 2 && std::strcmp(argv[1], "shapes") == 0) return Shapes();
  if (argc == 3 && std::strcmp(argv[1], "speed") == 0) return Speed(argv[2]);
  std::fprintf(stderr,
               "usage: kmer_seeds_bench planted N [SEED] | random MEGABASES [SEED] | shapes | speed FILE\n");
  return 2;
}
