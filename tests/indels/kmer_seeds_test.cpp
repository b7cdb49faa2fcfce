// The seeds from k-mers recurring at nearly the same distance: planted
// repeats with substitutions and indels get a seed of their period, random
// letters almost none, long arrays one, and letters other than A, C, G, T
// and the period bounds are respected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "indels/indels.h"
#include "support/planted_repeats.h"

namespace {

using indels::FindKmerSeeds;
using indels::Seed;

std::vector<Seed> SeedsOf(const std::string &text, int minPeriod = 1, int maxPeriod = 2000) {
  return FindKmerSeeds(text.data(), static_cast<int>(text.size()), minPeriod, maxPeriod);
}

bool Overlap(const Seed &s, int begin, int end) { return s.begin < end && begin < s.end; }

// A period the seeds may give for a repeat of period p: within 2 letters or
// 2 %.
bool NearPeriod(int q, int p) { return std::abs(q - p) <= std::max(2, p / 50); }

struct Planted {
  int period;
  double copies;
  double substitutions;
  double indels;
};

void PrintTo(const Planted &p, std::ostream *os) {
  *os << "period " << p.period << ", " << p.copies << " copies, " << p.substitutions << " substitutions, "
      << p.indels << " indels";
}

class PlantedRepeat : public ::testing::TestWithParam<Planted> {};

// Each case in five draws of its letters, between random flanks: one seed of
// the period covers half of the repeat at the least (the first or last
// copies may have too many errors to show), and none of a multiple of the
// period lies over it. The period is the planted one or, since the indels
// make the copies longer or shorter, the mean length of the copies drawn.
TEST_P(PlantedRepeat, GetsOneSeedOfItsPeriod) {
  const Planted &p = GetParam();
  for (std::uint32_t draw = 1; draw <= 5; ++draw) {
    PlantedText planted(draw * 7919 + static_cast<std::uint32_t>(p.period));
    planted.Flank(3000);
    const PlantedText::Repeat r = planted.Plant(p.period, p.copies, p.substitutions, p.indels);
    planted.Flank(3000);
    const double drawnPeriod = (r.end - r.begin) / p.copies;
    const std::vector<Seed> seeds = SeedsOf(planted.Text());
    int ofPeriod = 0;
    for (const Seed &s : seeds) {
      if (!Overlap(s, r.begin, r.end)) continue;
      SCOPED_TRACE("draw " + std::to_string(draw) + ": seed [" + std::to_string(s.begin) + ", " +
                   std::to_string(s.end) + ") of period " + std::to_string(s.period));
      if (NearPeriod(s.period, p.period) || std::abs(s.period - drawnPeriod) <= 2) {
        ++ofPeriod;
        const int covered = std::min(s.end, r.end) - std::max(s.begin, r.begin);
        EXPECT_GE(2 * covered, r.end - r.begin);
        EXPECT_LE(s.end - s.begin, (r.end - r.begin) + 2 * p.period + 100)
            << "the seed reaches far into the flanks";
      } else {
        for (int m = 2; m <= 8; ++m) EXPECT_FALSE(NearPeriod(s.period, m * p.period)) << "a multiple";
      }
    }
    EXPECT_EQ(ofPeriod, 1) << "draw " << draw;
  }
}

// Periods 7 to 1,990, 2 to 30 copies, substitution rates of 0 to 15 % and
// indel rates of 0 to 10 %.
INSTANTIATE_TEST_SUITE_P(Table, PlantedRepeat,
                         ::testing::Values(Planted{7, 20, 0, 0}, Planted{7, 30, 0.05, 0.05},
                                           Planted{12, 12, 0.10, 0.03}, Planted{25, 6, 0.05, 0.05},
                                           Planted{40, 5, 0.15, 0}, Planted{60, 4, 0.08, 0.04},
                                           Planted{110, 3, 0.02, 0.08}, Planted{171, 5, 0.03, 0.01},
                                           Planted{300, 2.5, 0.10, 0.05}, Planted{640, 2, 0.05, 0.05},
                                           Planted{1200, 2, 0.12, 0.03}, Planted{1990, 2, 0.05, 0.05}));

// Random letters give almost no seeds; the few cover little.
TEST(KmerSeeds, RandomLettersGiveAlmostNone) {
  PlantedText random(12345);
  random.Flank(4000000);
  const std::vector<Seed> seeds = SeedsOf(random.Text());
  EXPECT_LE(seeds.size(), 4u);
  long letters = 0;
  for (const Seed &s : seeds) letters += s.end - s.begin;
  EXPECT_LE(letters, 10000);
}

// Long arrays, a microsatellite and a homopolymer each give one seed over
// all of it, however long: the seeds neither multiply nor break up.
TEST(KmerSeeds, LongArraysGiveOneSeed) {
  constexpr int kLength = 1000000;
  struct Array {
    int period;
    std::string text;
  };
  std::vector<Array> arrays;
  for (double substitutions : {0.0, 0.03}) {
    PlantedText planted(99);
    planted.Plant(171, static_cast<double>(kLength) / 171, substitutions, substitutions / 3);
    arrays.push_back({171, planted.Text()});
  }
  std::string microsatellite;
  for (int i = 0; i < kLength / 2; ++i) microsatellite += i % 97 == 0 ? "TA" : "CA";
  arrays.push_back({2, microsatellite});
  arrays.push_back({1, std::string(kLength, 'A')});
  for (const Array &a : arrays) {
    SCOPED_TRACE("period " + std::to_string(a.period));
    const std::vector<Seed> seeds = SeedsOf(a.text);
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_TRUE(NearPeriod(seeds[0].period, a.period)) << seeds[0].period;
    EXPECT_LE(seeds[0].begin, a.period + 10);
    EXPECT_GE(seeds[0].end, static_cast<int>(a.text.size()) - a.period - 10);
  }
}

// Only A, C, G and T make k-mers, in either case: an N (or any other letter)
// breaks them, and N's repeat nothing.
TEST(KmerSeeds, OnlyTheFourLettersMatch) {
  auto repeated = [](const std::string &unit, int n) {
    std::string s;
    while (static_cast<int>(s.size()) < n) s += unit;
    return s;
  };
  PlantedText flank(5);
  flank.Flank(2000);
  const std::string f = flank.Text();
  const std::string array = repeated("ACGTTGACCA", 600);
  const std::vector<Seed> upper = SeedsOf(f + array + f);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].period, 10);

  std::string lower = array;
  for (char &c : lower) c = static_cast<char>(c | 0x20);
  const std::vector<Seed> lowerSeeds = SeedsOf(f + lower + f);
  ASSERT_EQ(lowerSeeds.size(), 1u);
  EXPECT_EQ(lowerSeeds[0].begin, upper[0].begin);
  EXPECT_EQ(lowerSeeds[0].end, upper[0].end);
  EXPECT_EQ(lowerSeeds[0].period, upper[0].period);

  // Every fourth letter not one of the four: no k-mer of 5 or more letters.
  for (char other : {'N', 'n', 'R', '-', '\0'}) {
    std::string broken = array;
    for (std::size_t i = 3; i < broken.size(); i += 4) broken[i] = other;
    EXPECT_TRUE(SeedsOf(f + broken + f).empty()) << "letter " << static_cast<int>(other);
  }
  EXPECT_TRUE(SeedsOf(std::string(20000, 'N')).empty());

  // A long run of N's between two arrays: a seed each, none over the N's.
  const std::string gap(5000, 'N');
  const std::string text = f + array + gap + array + f;
  const int gapBegin = static_cast<int>(f.size() + array.size());
  const std::vector<Seed> split = SeedsOf(text);
  ASSERT_EQ(split.size(), 2u);
  for (const Seed &s : split) {
    EXPECT_EQ(s.period, 10);
    EXPECT_FALSE(Overlap(s, gapBegin, gapBegin + static_cast<int>(gap.size())));
  }
}

// Seeds keep to the period bounds: a repeat outside them gives none, and a
// homopolymer none of any period above 1.
TEST(KmerSeeds, KeepToThePeriodBounds) {
  PlantedText planted(77);
  planted.Flank(3000);
  const PlantedText::Repeat shortUnit = planted.Plant(30, 8, 0.05, 0);
  planted.Flank(3000);
  const PlantedText::Repeat longUnit = planted.Plant(300, 4, 0.05, 0);
  planted.Flank(3000);
  const std::string &text = planted.Text();

  struct Bounds {
    int minPeriod, maxPeriod;
    bool shortOne, longOne;  // a seed of its period over it
  };
  for (const Bounds &b :
       {Bounds{1, 2000, true, true}, Bounds{100, 2000, false, true}, Bounds{1, 100, true, false},
        Bounds{31, 290, false, false}, Bounds{28, 32, true, false}}) {
    SCOPED_TRACE("periods " + std::to_string(b.minPeriod) + " to " + std::to_string(b.maxPeriod));
    const std::vector<Seed> seeds = SeedsOf(text, b.minPeriod, b.maxPeriod);
    bool shortOne = false, longOne = false;
    for (const Seed &s : seeds) {
      EXPECT_GE(s.period, b.minPeriod);
      EXPECT_LE(s.period, b.maxPeriod);
      shortOne = shortOne || (Overlap(s, shortUnit.begin, shortUnit.end) && NearPeriod(s.period, 30));
      longOne = longOne || (Overlap(s, longUnit.begin, longUnit.end) && NearPeriod(s.period, 300));
    }
    EXPECT_EQ(shortOne, b.shortOne);
    EXPECT_EQ(longOne, b.longOne);
  }

  const std::string homopolymer(100000, 'A');
  EXPECT_TRUE(SeedsOf(homopolymer, 2, 2000).empty());
  EXPECT_EQ(SeedsOf(homopolymer, 1, 2000).size(), 1u);
  // No room for two copies of the shortest period.
  EXPECT_TRUE(SeedsOf(homopolymer.substr(0, 9), 5, 2000).empty());
  EXPECT_TRUE(SeedsOf("", 1, 2000).empty());
}

// Whatever the letters and the bounds: seeds within the text, each longer
// than its period, in order, their periods within the bounds.
TEST(KmerSeeds, StayWithinTheTextAndTheBounds) {
  for (std::uint32_t draw = 1; draw <= 300; ++draw) {
    PlantedText mixed(draw);
    const int pieces = 1 + mixed.Below(6);
    for (int piece = 0; piece < pieces; ++piece) {
      switch (mixed.Below(4)) {
        case 0:
          mixed.Flank(mixed.Below(3000));
          break;
        case 1:
          mixed.Plant(1 + mixed.Below(300), 1 + mixed.Uniform() * 10, mixed.Uniform() * 0.2,
                      mixed.Uniform() * 0.1);
          break;
        case 2:
          mixed.Text() += std::string(mixed.Below(500), "ANn-"[mixed.Below(4)]);
          break;
        default:
          for (int i = mixed.Below(2000); i > 0; --i) mixed.Text() += "AAAAcgtN"[mixed.Below(8)];
      }
    }
    const std::string &letters = mixed.Text();
    const int length = static_cast<int>(letters.size());
    const int minPeriod = mixed.Below(60);
    const int maxPeriod = minPeriod + mixed.Below(2500) - 100;
    SCOPED_TRACE("draw " + std::to_string(draw) + ": " + std::to_string(length) + " letters, periods " +
                 std::to_string(minPeriod) + " to " + std::to_string(maxPeriod));
    const std::vector<Seed> seeds = SeedsOf(letters, minPeriod, maxPeriod);
    for (std::size_t k = 0; k < seeds.size(); ++k) {
      const Seed &s = seeds[k];
      ASSERT_GE(s.begin, 0);
      ASSERT_LE(s.end, length);
      ASSERT_GT(s.end - s.begin, s.period);
      ASSERT_GE(s.period, std::max(minPeriod, 1));
      ASSERT_LE(s.period, maxPeriod);
      if (k > 0) {
        const Seed &r = seeds[k - 1];
        ASSERT_TRUE(r.begin < s.begin ||
                    (r.begin == s.begin && (r.end < s.end || (r.end == s.end && r.period <= s.period))));
      }
    }
  }
}

}  // namespace
