// The tests' temporary directories go with the process that made them, and
// only with it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_quarn.h"

namespace {

TEST(TempDirs, GoWithTheProcessThatMadeThem) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/file", "x");

  // A forked child that exits leaves its parent's directories be.
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) std::exit(0);
  ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
  EXPECT_TRUE(std::filesystem::exists(dir + "/file"));

  // The child of a death test ends inside the test: it removes its own as it
  // exits.
  const char *tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  setenv("TMPDIR", dir.c_str(), 1);
  EXPECT_EXIT({
    WriteFile(MakeTempDir() + "/file", "x");
    std::exit(0);
  }, ::testing::ExitedWithCode(0), "");
  if (tmpdir)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"file"});

  RemoveTempDirs();
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
