// The input stream against a file that changes between its measure and its
// reading: it never delivers more than the bytes measured (so the window
// buffers sized from them hold), says when the file grew, and ends the run on
// gzip data broken after the measure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "driver/input.h"
#include "common/params.h"
#include "common/status.h"
#include "driver/reader.h"
#include "support/bgzf_text.h"
#include "support/run_quarn.h"

namespace {

std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ACGT"[i % 4];
  return s;
}

// `text` written as a gzip member to `path` ("ab": appended as one more member).
void WriteGzip(const std::string &path, const std::string &text, const char *mode) {
  gzFile gz = gzopen(path.c_str(), mode);
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
}

void Append(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::string ReadAll(FILE *file) {
  std::string s;
  for (int c; (c = std::getc(file)) != EOF;) s += static_cast<char>(c);
  return s;
}

std::string GrewWarning(const std::string &path, int bytes) {
  return "Warning: file '" + path + "' grew while it was read; only its first " + std::to_string(bytes) +
         " bytes were read\n";
}

TEST(Reader, DeliversNoMoreThanTheMeasuredBytes) {
  const std::string text = ">r\n" + Letters(1000) + "\n";
  enum Form { Plain, Gzip, Bgzf };
  for (Form form : {Plain, Gzip, Bgzf}) {
    for (bool grows : {false, true}) {
      SCOPED_TRACE(std::string(form == Plain ? "plain" : form == Gzip ? "gzip" : "BGZF") +
                   (grows ? ", grows" : ""));
      std::string path = MakeTempDir() + "/seq.fa";
      if (form == Gzip) WriteGzip(path, text, "wb");
      if (form == Plain) WriteFile(path, text);
      if (form == Bgzf) WriteFile(path, ::Bgzf(text, {500}));
      std::int64_t length = 0;
      FILE *file = OpenSequenceInput(path.c_str(), length);
      EXPECT_EQ(length, static_cast<std::int64_t>(text.size()));
      if (grows && form == Gzip) WriteGzip(path, Letters(5000), "ab");
      if (grows && form == Plain) Append(path, Letters(5000));
      if (grows && form == Bgzf) Append(path, ::Bgzf(Letters(5000)));
      EXPECT_EQ(ReadAll(file), text);
      ::testing::internal::CaptureStdout();
      std::fclose(file);
      std::fflush(stdout);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                grows ? GrewWarning(path, static_cast<int>(text.size())) : "");
    }
  }
}

// Runs the plain-file driver on a file of 1000 letters that grows by 5000
// after it was measured, with `toValue` (-1: no -to), its standard output
// going to `outPath`; exits with 0 when the output is `expected`.
[[noreturn]] void DriveGrownFile(int toValue, const std::string &expectedTail) {
  std::string dir = MakeTempDir();
  std::string path = dir + "/seq.txt", outPath = dir + "/out.txt";
  WriteFile(path, Letters(1000));
  std::int64_t length = 0;
  FILE *file = OpenSequenceInput(path.c_str(), length);
  Append(path, Letters(5000));
  inputLength = static_cast<int>(length);
  from = 0;
  toWasSpecified = toValue != -1;
  to = toWasSpecified ? toValue : inputLength;
  step = -1;
  minperiod = 1000;  // the one window is too short: only the framing is written
  SetInputFile(path.c_str());
  if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) std::exit(2);
  ProcessSeqFromFile(file);
  std::fclose(file);
  std::fflush(stdout);
  std::string expected = "\n* Processing window [1 : 1000] *\n\nProcessed sequence is too short\n\n" +
                         expectedTail + GrewWarning(path, 1000);
  std::string got = ReadFile(outPath);
  if (got != expected) {
    std::fprintf(stderr, "output:\n%s", got.c_str());
    std::exit(1);
  }
  std::exit(0);
}

// Without -to, the letters past the measured size were taken for a sequence
// too long to be numbered.
TEST(Reader, GrownFileIsNotTakenForATooLongSequence) {
  EXPECT_EXIT(DriveGrownFile(-1, ""), ::testing::ExitedWithCode(0), "");
}

// With -to beyond the file, the window buffer is sized from the measured size:
// the letters past it overran that buffer.
TEST(Reader, GrownFileDoesNotOverrunTheWindowBuffer) {
  EXPECT_EXIT(DriveGrownFile(100000000, "Warning: TO(=100000000) is beyond the end of sequence\n"),
              ::testing::ExitedWithCode(0), "");
}

// Gzip data damaged in place after its measure: found while reading, when the
// results of the XML report are open (the report is standard error here, so
// that the closing form can be matched).
[[noreturn]] void ReadDamagedAfterMeasure(bool truncate) {
  std::string path = MakeTempDir() + "/seq.fa.gz";
  WriteGzip(path, ">r\n" + Letters(5000) + "\n", "wb");
  std::int64_t length = 0;
  FILE *file = OpenSequenceInput(path.c_str(), length);
  int fd = open(path.c_str(), O_WRONLY);
  if (truncate) {
    if (ftruncate(fd, 40) != 0) std::exit(2);
  } else {
    if (pwrite(fd, "\xff", 1, 10) != 1) std::exit(2);  // the first block's header: an invalid type
  }
  close(fd);
  xmloutput = 1;
  output_file = stderr;
  output_file_name = "stderr";
  SetInputFile(path.c_str());
  while (RetrieveByte(file) != EOF) {
  }
  std::exit(0);
}

TEST(Reader, GzipDataBrokenAfterItsMeasureEndsTheRun) {
  EXPECT_EXIT(ReadDamagedAfterMeasure(false), ::testing::ExitedWithCode(18),
              "is corrupt \\(invalid block type\\)\n</results>\n<errorcode>18</errorcode>\n</quarn>\n$");
  EXPECT_EXIT(ReadDamagedAfterMeasure(true), ::testing::ExitedWithCode(18),
              "is truncated\n</results>\n<errorcode>18</errorcode>\n</quarn>\n$");
}

// BGZF data damaged in place after its measure, in a block that the second
// read of the stream reaches: the stream delivers what zlib's reader
// delivers (the first read whole, nothing of the failed one) and the run
// ends with zlib's message. Exits with 1 when the text differs.
[[noreturn]] void ReadBgzfDamagedAfterMeasure() {
  std::string path = MakeTempDir() + "/seq.fa.gz";
  std::string text = ">r\n" + Letters(600000) + "\n";
  std::string data = Bgzf(text);
  WriteFile(path, data);
  std::int64_t length = 0;
  FILE *file = OpenSequenceInput(path.c_str(), length);
  // The block that holds the text from byte 400000 on (blocks hold 65280).
  size_t block = BgzfBlocks(data)[400000 / 65280];
  int fd = open(path.c_str(), O_WRONLY);
  if (pwrite(fd, "\xff", 1, static_cast<off_t>(block + 18)) != 1) std::exit(2);
  close(fd);
  SetInputFile(path.c_str());
  if (ReadAll(file) != text.substr(0, 262144)) std::exit(1);
  EndOnBrokenInput(Closing::None);
  std::exit(0);
}

TEST(Reader, BgzfDataBrokenAfterItsMeasureReadsAsZlibReadsIt) {
  EXPECT_EXIT(ReadBgzfDamagedAfterMeasure(), ::testing::ExitedWithCode(18),
              "^Error: the gzip data of file '.*/seq.fa.gz' is corrupt \\(invalid block type\\)\n$");
}

// Standard input redirected from a file is read in place, from where the
// file stands; exits with 0 when the text is the file's from its fourth byte.
[[noreturn]] void ReadRedirectedStandardInput(bool gzip) {
  std::string path = MakeTempDir() + "/seq.fa";
  std::string text = ">r\n" + Letters(300) + "\n";
  if (gzip) {
    WriteFile(path, "xyz");
    WriteGzip(path, text, "ab");
  } else {
    WriteFile(path, "xyz" + text);
  }
  int fd = open(path.c_str(), O_RDONLY);
  char skipped[3];
  if (read(fd, skipped, 3) != 3 || dup2(fd, STDIN_FILENO) != STDIN_FILENO) std::exit(2);
  std::int64_t length = 0;
  FILE *file = OpenSequenceInput("-", length);
  std::exit(length == static_cast<std::int64_t>(text.size()) && ReadAll(file) == text ? 0 : 1);
}

TEST(Reader, StandardInputFromAFileIsReadWhereItStands) {
  EXPECT_EXIT(ReadRedirectedStandardInput(false), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ReadRedirectedStandardInput(true), ::testing::ExitedWithCode(0), "");
}

// A pipe on standard input whose copy cannot be made.
[[noreturn]] void CopyPipeTo(const char *dir) {
  int ends[2];
  if (pipe(ends) != 0 || write(ends[1], "ACGT\n", 5) != 5) std::exit(2);
  close(ends[1]);
  dup2(ends[0], STDIN_FILENO);
  setenv("TMPDIR", dir, 1);
  std::int64_t length = 0;
  OpenSequenceInput("-", length);
  std::exit(0);
}

TEST(Reader, StreamThatCannotBeCopiedEndsTheRun) {
  EXPECT_EXIT(CopyPipeTo("/nonexistent-quarn-dir"), ::testing::ExitedWithCode(status::kNoTemporaryCopy),
              "^Error: cannot copy '-' to a temporary file in /nonexistent-quarn-dir "
              "\\(mkstemp: No such file or directory\\)\n$");
}

}  // namespace
