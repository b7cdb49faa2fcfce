#include "common/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The generator draws what the C library's rand() draws in a program that
// never seeds it (seed 1 is that state), and a copy resumes the series.
TEST(RandomDraws, DrawsWhatRandDraws) {
  std::srand(1);
  RandomDraws draws;
  RandomDraws copy;
  for (int i = 0; i < 1000000; ++i) {
    const int expected = std::rand();
    ASSERT_EQ(draws.Next(), expected) << "draw " << i;
    if (i == 499999) copy = draws;
  }
  std::srand(1);
  for (int i = 0; i < 500000; ++i) std::rand();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(copy.Next(), std::rand()) << "resumed draw " << i;
}

}  // namespace
