// An exhausted heap at every allocation of a small run: the n-th allocation
// is refused, for every n, and the run must end with the message and status
// that the failing step has, its XML closing form, and no crash; or, where a
// step can do without the memory, exactly as the run without refusal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/alloc.h"
#include "common/repnode.h"
#include "common/fatal.h"
#include "driver/reset.h"
#include "driver/startup.h"
#include "support/run_quarn.h"

namespace {

// The out-of-memory endings of the program.
struct MemoryEnding {
  const char *name;
  const char *text;  // all that is written on `stream` for it
  int stream;        // 1 = standard output, 2 = standard error
  std::set<int> statuses;
  Closing closing;  // Window or Results: the report is closed; None: it ends where it stands
};

const MemoryEnding kEndings[] = {
    {"sequence buffer", "Error: Not enough memory for the sequence\n", 2, {20}, Closing::Results},
    {"exact lists", "Not enough memory for saving the repetitions\n", 2, {20}, Closing::Window},
    {"level lists", "Not enough memory for saving the repetitions\n", 1, {100}, Closing::None},
    {"factorization", "Not enough memory for factorization\n", 1, {9, 29, 30}, Closing::None},
    {"factor positions", "Can't allocate memory for factorization\n", 1, {10}, Closing::None},
    {"first secondary array", "Can't allocate memory for first secondary array\n", 1, {11}, Closing::None},
    {"exact record", "The output is too big.\nNarrow period bounds.\n", 2, {20}, Closing::Window},
    {"copied record", "The output is too big.\nNarrow the period bounds.\n", 1, {15}, Closing::None},
    {"head record", "The output is too big.\nNarrow the Period bounds.\n", 1, {14}, Closing::None},
    {"exact runs", "Error: Not enough memory for storing exact repeats\n", 1, {20}, Closing::Window},
    {"listing", "Error: Not enough memory for storing repeats\n", 1, {20}, Closing::Window},
    {"run assembly", "Not enough memory for checking the repeats\n", 1, {4}, Closing::None},
    {"period check", "Not enough memory for checking repeats\n", 1, {44}, Closing::None},
    {"carried period", "Not enough memory for this step.\n", 1, {115, 116}, Closing::None},
};

struct Outcome {
  std::string out, err, xml;
  int status;
  std::uint64_t made;  // allocations the run asked for
  std::size_t left;    // tracked blocks still held at its end, records' pool excepted
};

bool EndsWith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs the program in a child process, in `dir`, with the n-th allocation
// refused (0: none).
Outcome RunRefusing(const std::string &dir, std::vector<std::string> args, std::uint64_t n) {
  const std::string outPath = dir + "/stdout", errPath = dir + "/stderr", countPath = dir + "/count";
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(125);
    std::vector<char *> argv;
    static char name[] = "quarn";
    argv.push_back(name);
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    TrackAllocations(true);
    ResetRun();
    embeddedRun = true;
    RefuseAllocation(n);
    int code = 126;
    try {
      RunProgram(static_cast<int>(args.size()) + 1, argv.data());
    } catch (const RunEnded &end) {
      code = end.code;
    }
    const std::uint64_t made = AllocationsMade();
    ReleaseRepNodePool();
    FILE *count = std::fopen(countPath.c_str(), "w");
    std::fprintf(count, "%llu %zu\n", static_cast<unsigned long long>(made), LiveAllocations());
    std::fclose(count);
    ResetRun();
    std::fflush(stdout);
    _exit(code);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome r;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  r.xml = ReadFile(dir + "/out.xml");
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  unsigned long long made = 0;
  r.left = 0;
  FILE *count = std::fopen(countPath.c_str(), "r");
  if (count == nullptr || std::fscanf(count, "%llu %zu", &made, &r.left) != 2) made = 0;
  if (count != nullptr) std::fclose(count);
  std::remove(countPath.c_str());
  r.made = made;
  return r;
}

// The report without its time stamp, which differs from run to run.
std::string Timeless(const std::string &xml) {
  size_t a = xml.find("<time>"), b = xml.find("</time>");
  if (a == std::string::npos || b == std::string::npos) return xml;
  return xml.substr(0, a) + xml.substr(b);
}

bool WellFormed(const std::string &dir) {
  std::string cmd = "xmllint --noout " + dir + "/out.xml 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Three records: one with a repetition across the windows' seams, one
// shorter than a window, one with a stretch of repetitions copied.
const char kRecords[] =
    ">one\n"
    "GATTACAGGCTAGCTAGGCTAGCTAGGCTACCTAGGCTAGCTAGGCTAGCTAGCTAGGCTAGCT\n"
    "AGGCTAGCTTAGCAGCATTCGATCGGATCCAAATGCCC\n"
    ">two short\n"
    "ACGTTACGTTACGATACGTT\n"
    ">three\n"
    "TTTTTTTTTACACACACACAGTCCGTCCGTCCGATTGCTTTTTTTTTACACACACACAGTCCGTCCGTCCGA\n";

using Reached = std::set<std::pair<std::string, int>>;

// Walks every allocation of the run `args`, noting the endings reached by
// name and status.
void Walk(const std::vector<std::string> &args, Reached &reached, const std::string &records = kRecords) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", records);
  const Outcome whole = RunRefusing(dir, args, 0);
  EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
  EXPECT_EQ(whole.left, 0u) << "blocks kept after a complete run";
  EXPECT_GT(whole.made, 20u);
  for (std::uint64_t n = 1; n <= whole.made; ++n) {
    const Outcome r = RunRefusing(dir, args, n);
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(whole.made));
    ASSERT_LT(r.status, 128) << "killed by a signal\n" << r.out << r.err;
    ASSERT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    ASSERT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    if (r.status == 0) {
      // A step that does without the memory.
      EXPECT_EQ(r.out, whole.out);
      EXPECT_EQ(r.err, whole.err);
      EXPECT_EQ(Timeless(r.xml), Timeless(whole.xml));
      reached.emplace("done without", 0);
      continue;
    }
    const MemoryEnding *found = nullptr;
    for (const MemoryEnding &e : kEndings) {
      const std::string &stream = e.stream == 1 ? r.out : r.err;
      std::string tail = e.text;
      if (e.stream == 1 && e.closing != Closing::None)
        tail += "results in xml format are written in file out.xml\n";
      if (e.statuses.count(r.status) && EndsWith(stream, tail)) found = &e;
    }
    ASSERT_NE(found, nullptr) << "status " << r.status << "\n" << r.out << r.err;
    reached.emplace(found->name, r.status);
    if (found->closing == Closing::None) {
      EXPECT_EQ(r.xml.find("<errorcode>"), std::string::npos) << r.xml;
      EXPECT_FALSE(EndsWith(r.out, "out.xml\n")) << r.out;
    } else {
      EXPECT_TRUE(WellFormed(dir)) << r.xml;
      EXPECT_TRUE(EndsWith(r.xml, "<errorcode>" + std::to_string(r.status) + "</errorcode>\n</quarn>\n"))
          << r.xml;
    }
  }
}

TEST(AllocationFailure, EveryAllocationOfAnExactRunEndsCleanly) {
  const Reached expected = {
      {"sequence buffer", 20}, {"exact lists", 20},       {"factorization", 9},
      {"factorization", 29},   {"factorization", 30},     {"factor positions", 10},
      {"first secondary array", 11}, {"exact record", 20}, {"copied record", 15},
  };
  Reached reached;
  Walk({"-fasta", "-win", "40", "-xmloutput", "out.xml", "in.fa"}, reached);
  EXPECT_EQ(reached, expected);
}

TEST(AllocationFailure, EveryAllocationOfAnApproximateRunEndsCleanly) {
  const Reached expected = {
      {"sequence buffer", 20}, {"exact lists", 20},  {"level lists", 100},
      {"factorization", 9},    {"factorization", 29}, {"factorization", 30},
      {"factor positions", 10}, {"first secondary array", 11}, {"exact record", 20},
      {"copied record", 15},   {"head record", 14},  {"exact runs", 20},
      {"listing", 20},         {"run assembly", 4},  {"period check", 44},
      {"carried period", 115}, {"carried period", 116}, {"done without", 0},
  };
  Reached reached;
  Walk({"-fasta", "-res", "2", "-win", "40", "-xmloutput", "out.xml", "in.fa"}, reached);
  EXPECT_EQ(reached, expected);
}

// A single-letter stretch broken once, long enough for the factorization
// to give up its trie and go on with the automaton, whose states are mapped
// in as it grows.
TEST(AllocationFailure, EveryAllocationOfAFactorizationByAutomatonEndsCleanly) {
  const Reached expected = {
      {"sequence buffer", 20}, {"exact lists", 20},       {"factorization", 9},
      {"factorization", 29},   {"factorization", 30},     {"factor positions", 10},
      {"first secondary array", 11}, {"exact record", 20},
  };
  Reached reached;
  const int m = 3000;
  Walk({"-fasta", "-xmloutput", "out.xml", "in.fa"}, reached,
       ">broken\n" + std::string(m, 'A') + "C" + std::string(m - 1, 'A') + "\n");
  EXPECT_EQ(reached, expected);
}

}  // namespace
