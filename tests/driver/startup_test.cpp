#include <gtest/gtest.h>

#include "driver/startup.h"

// A whole-genome file is larger than an int can count: its size is clamped,
// not wrapped into a negative length.
TEST(ClampLength, KeepsSizesInRange) {
  EXPECT_EQ(ClampLength(0), 0);
  EXPECT_EQ(ClampLength(4639675), 4639675);
  EXPECT_EQ(ClampLength(2147483647LL), 2147483647);
  EXPECT_EQ(ClampLength(3221225472LL), 2147483647);
  EXPECT_EQ(ClampLength(1LL << 40), 2147483647);
}
