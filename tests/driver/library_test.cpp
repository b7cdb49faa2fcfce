// The search run inside the calling program: on this thread, or in a child
// process for several threads. Both give the records the bed output holds,
// end with the status and the message of the command line, stop when the
// receiver asks so, and leave nothing behind that changes the next run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver/library.h"
#include "support/run_quarn.h"

namespace {

struct Outcome {
  EmbeddedEnd end;
  std::vector<ListedSequence> seqs;
};

Outcome RunLibrary(const std::vector<std::string> &options, const EmbeddedInput &input, bool separate = false,
            int stopAfter = -1) {
  Outcome o;
  o.end = RunEmbedded(
      options, input,
      [&o, stopAfter](ListedSequence &&seq) {
        if (static_cast<int>(o.seqs.size()) == stopAfter) throw EmbeddedStop{};
        o.seqs.push_back(std::move(seq));
      },
      separate);
  return o;
}

EmbeddedInput Letters(const std::string &text) { return {true, text}; }

std::string Lines(const Outcome &o) {
  std::string lines;
  for (const ListedSequence &s : o.seqs)
    for (const ListedRepeat &r : s.repeats) lines += r.bedLine;
  return lines;
}

// (AC)6 is one exact run: every field of its record, in this process and
// in a child.
TEST(EmbeddedRun, ListsTheRepetitionsWithTheirCopies) {
  for (bool separate : {false, true}) {
    Outcome o = RunLibrary({}, Letters("ACACACACACAC"), separate);
    ASSERT_EQ(o.end.status, 0) << o.end.message;
    EXPECT_EQ(o.end.message, "");
    ASSERT_EQ(o.seqs.size(), 1u);
    EXPECT_EQ(o.seqs[0].name, "sequence");
    ASSERT_EQ(o.seqs[0].repeats.size(), 1u);
    const ListedRepeat &r = o.seqs[0].repeats[0];
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 12);
    EXPECT_EQ(r.period, 2);
    EXPECT_EQ(r.length, 12);
    EXPECT_EQ(r.copies, 6.0);
    EXPECT_EQ(r.errorRate, 0.0);
    EXPECT_EQ(r.unit, "AC");
    EXPECT_EQ(r.copiesText, "AC AC AC AC AC AC");
    EXPECT_EQ(r.alignScore, -1);
    EXPECT_EQ(r.bedLine, "sequence\t0\t12\tAC\t1000\t.\t2\t6.00\t0.000\t12\n");
  }
  // The exponent and the error rate as the bed output rounds them: 14/3
  // letters and one mismatch of 17 letter pairs.
  Outcome o = RunLibrary({"-res", "1"}, Letters("ACGTACGTACGTTCGTACGTA"));
  ASSERT_EQ(o.seqs.size(), 1u);
  ASSERT_EQ(o.seqs[0].repeats.size(), 1u);
  EXPECT_EQ(o.seqs[0].repeats[0].copies, 5.25);
  EXPECT_EQ(o.seqs[0].repeats[0].errorRate, 0.059);
  EXPECT_EQ(o.seqs[0].repeats[0].copiesText, "ACGT ACGT ACGT TCGT ACGT A");
}

// A zero byte among the letters is a byte that is no letter, not the end of
// the sequence; a bad option value ends before any record, in either form.
TEST(EmbeddedRun, EndsWithTheMessageAndStatusOfTheCommandLine) {
  const std::string zero("ACGT\0ACGTACGT", 13);
  for (bool separate : {false, true}) {
    Outcome o = RunLibrary({}, Letters(zero), separate);
    EXPECT_EQ(o.end.status, 16);
    EXPECT_EQ(o.end.message,
              "Error: input sequence has incorrect symbol \\0 at position 5 of the -s sequence\n"
              "       Only the letters A, C, G, T and N are read, in either case.\n");
    o = RunLibrary({"-minsize", "0"}, Letters("ACGT"), separate);
    EXPECT_EQ(o.end.status, 8);
    EXPECT_EQ(o.end.message, "Error: Argument -minsize (=0) must be greater or equal to 1!\n");
    EXPECT_TRUE(o.seqs.empty());
  }
}

// Record 2 of 3 holds a bad letter: record 1 has been received when the run
// ends, on one thread and on three (in a child process).
TEST(EmbeddedRun, HandsOverEachRecordBeforeALaterOneFails) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", ">a\nACACACACACAC\n>b\nACGTXACGT\n>c\nGGGGGGGG\n");
  for (const char *threads : {"1", "3"}) {
    Outcome o = RunLibrary({"-t", threads, "-fasta"}, {false, dir + "/in.fa"});
    EXPECT_EQ(o.end.status, 16) << threads;
    EXPECT_NE(o.end.message.find("incorrect symbol X at position 5 of sequence 'b'"), std::string::npos);
    ASSERT_EQ(o.seqs.size(), 1u) << threads;
    EXPECT_EQ(o.seqs[0].name, "a");
    EXPECT_EQ(Lines(o), "a\t0\t12\tAC\t1000\t.\t2\t6.00\t0.000\t12\n");
  }
}

// A receiver that wants no more stops the run; the next run, in the same
// process, finds what it finds alone.
TEST(EmbeddedRun, StopsWhenTheReceiverAsksAndLeavesNothingBehind) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", ">a\nACACACACACAC\n>b\nACGTACGTACGTTCGTACGTA\n>c\nACACACACACAC\n");
  const Outcome alone = RunLibrary({}, Letters("ACGTACGTACGTTCGTACGTA"));
  const std::new_handler handler = std::get_new_handler();
  struct sigaction before;
  sigaction(SIGXFSZ, nullptr, &before);
  for (bool separate : {false, true}) {
    Outcome o = RunLibrary({"-fasta", "-res", "2", "-minsize", "5"}, {false, dir + "/in.fa"}, separate, 1);
    EXPECT_TRUE(o.end.stopped) << o.end.status << o.end.message;
    EXPECT_EQ(o.seqs.size(), 1u);
    Outcome next = RunLibrary({}, Letters("ACGTACGTACGTTCGTACGTA"));
    EXPECT_EQ(Lines(next), Lines(alone));
  }
  struct sigaction after;
  sigaction(SIGXFSZ, nullptr, &after);
  EXPECT_EQ(std::get_new_handler(), handler);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The child reads a FIFO that gets no end, so it never ends on its own:
// cancelled from another thread, it is killed and the run ends as stopped
// (a child left alive would hold the test until its time-out).
TEST(EmbeddedRun, CancelKillsTheChild) {
  std::string dir = MakeTempDir();
  const std::string fifo = dir + "/in.fa";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EmbeddedCancel cancel;
  EmbeddedEnd end;
  std::thread run([&] { end = RunEmbedded({"-fasta"}, {false, fifo}, [](ListedSequence &&) {}, true, &cancel); });
  // Opening blocks until the child opens the FIFO to read it.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, ">a\nACGT", 7), 7);
  cancel.Cancel();
  run.join();
  close(writer);
  EXPECT_TRUE(end.stopped);
}

// Eight threads of the caller, with runs in this process and in children
// amid one another, get what each run gets alone. (A child copies the
// process as it stands: no run of another thread may be half done in it.)
TEST(EmbeddedRun, RunsOfSeveralCallerThreadsGetTheirOwnResults) {
  std::vector<std::string> letters;
  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i) {
    std::string s;
    for (int j = 0; j < 300 + i % 5 * 40; ++j) s += "ACGT"[random() % 4];
    s.insert(static_cast<size_t>(i * 3), std::string(12 + i % 9, "ACGT"[i % 4]));
    letters.push_back(s);
  }
  // The sanitizers' own locks do not survive a fork of a process with
  // several threads (ThreadSanitizer cannot follow such a child, and the
  // child of an AddressSanitizer build may wait on a lock another thread
  // held): their builds run the runs of this process only.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  constexpr bool kChildren = false;
#else
  constexpr bool kChildren = true;
#endif
  auto options = [&](int i) {
    std::vector<std::string> o = {"-res", std::to_string(i % 3)};
    if (kChildren && i % 5 == 0) o.insert(o.end(), {"-t", "2"});
    return o;
  };
  std::vector<std::string> alone;
  // Each run's status and lines.
  auto run = [&](int i) {
    const Outcome o = RunLibrary(options(i), Letters(letters[i % 50]));
    return std::to_string(o.end.status) + " " + Lines(o);
  };
  for (int i = 0; i < 200; ++i) alone.push_back(run(i));
  std::vector<std::string> together(alone.size());
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < 200;) together[i] = run(i);
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(together, alone);
}

TEST(EmbeddedRun, KnowsWhenThreadsAreAskedFor) {
  EXPECT_FALSE(AsksForThreads({}));
  EXPECT_FALSE(AsksForThreads({"-t", "1"}));
  EXPECT_TRUE(AsksForThreads({"-threads", "4"}));
  EXPECT_FALSE(AsksForThreads({"-t", "4", "-t", "1"}));
  EXPECT_FALSE(AsksForThreads({"-t", "x"}));
}

}  // namespace
