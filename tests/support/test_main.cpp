#include <gtest/gtest.h>

#include "support/run_quarn.h"

namespace {

// Each test's temporary directories go when the test ends, passed or failed.
class TempDirRemover : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo &) override { RemoveTempDirs(); }
};

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The program's state is module-level and fatal errors end the process:
  // death tests must start afresh.
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirRemover);
  return RUN_ALL_TESTS();
}
