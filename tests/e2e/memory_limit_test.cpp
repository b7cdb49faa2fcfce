// Memory that runs out where no step checks for it (a container, a string,
// the buffered output of a run with several threads) ends the run through
// the fatal path: its message, status 13, the XML report closed where it
// stands and the -o outputs removed; never a signal.
//
// The limit is on the address space, which the sanitizers reserve in bulk:
// their builds leave the test out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/status.h"
#include "support/run_quarn.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

const char kNoMemory[] = "Error: Not enough memory (a smaller -win or -t needs less)\n";

bool InTable(int code) {
  for (const status::Meaning &m : status::kMeanings)
    if (m.status == code) return true;
  return false;
}

// 600,000 letters of short arrays side by side (units of 1 to 6 letters, 2 to
// 5 copies): with -allowsmall each window of -win 1000 lists hundreds of
// repetitions, and the records kept for the -o outputs until the sequence
// ends outgrow the memory of any window.
std::string DenseRecord() {
  std::uint32_t state = 2024;
  auto draw = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % n;
  };
  std::string s;
  while (s.size() < 600000) {
    std::string unit;
    for (std::uint32_t i = draw(6) + 1; i > 0; --i) unit += "ACGT"[draw(4)];
    for (std::uint32_t c = draw(4) + 2; c > 0; --c) s += unit;
    for (std::uint32_t i = draw(5); i > 0; --i) s += "ACGT"[draw(4)];
  }
  std::string fasta = ">dense\n";
  for (size_t i = 0; i < 600000; i += 60) fasta += s.substr(i, 60) + "\n";
  return fasta;
}

TEST(MemoryLimit, RecordsBeyondTheLimitEndThroughTheFatalPath) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", DenseRecord());
  for (int threads : {1, 4}) {
    for (unsigned long megabytes : {12, 20}) {
      SCOPED_TRACE("-t " + std::to_string(threads) + " under " + std::to_string(megabytes) + " MB");
      RunResult r = RunQuarnLimited({"-t", std::to_string(threads), "-fasta", "-allowsmall", "-win", "1000",
                                     "-xmloutput", "o.xml", "-o", "bed=o.bed", "-o", "html=o.html", "in.fa"},
                                    dir, RLIMIT_AS, megabytes << 20);
      EXPECT_TRUE(InTable(r.status)) << r.status << "\n" << r.err;
      // The other threads of a run with several may run out first, inside
      // a step that checks its allocation and ends with its own status.
      if (threads == 1) {
        EXPECT_EQ(r.status, 13) << r.err;
      }
      EXPECT_EQ(DirEntries(dir), (std::vector<std::string>{"in.fa", "o.xml"}));
      if (r.status != 13) continue;
      EXPECT_EQ(r.err, kNoMemory);
      const std::string tail = "results in xml format are written in file o.xml\n";
      EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), tail.size())), tail);
      const std::string xml = ReadFile(dir + "/o.xml");
      EXPECT_EQ(std::system(("xmllint --noout " + dir + "/o.xml 2>/dev/null").c_str()), 0) << xml;
      const std::string end = "<errorcode>13</errorcode>\n</quarn>\n";
      EXPECT_EQ(xml.substr(xml.size() - std::min(xml.size(), end.size())), end);
    }
  }
}

}  // namespace

#endif
