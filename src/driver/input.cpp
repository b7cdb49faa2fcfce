#include "driver/input.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "approximate/mismatch.h"
#include "approximate/runs.h"
#include "driver/closing.h"
#include "driver/params.h"
#include "driver/reader.h"
#include "driver/window.h"
#include "exact/maxreps.h"
#include "report/format.h"

namespace {

const char *inputPath = "";

// Runs the per-window steps on the framed window `window` of `length`
// letters, whose surrounding bytes are already zero and whose
// nextLetterCheck is set.
void ProcessWindow(char *window, int length, int last) {
  nrRep = 0;
  tooBigReps = 0;
  LastWindow = last;
  if (xmloutput) {
    std::fputs("<window>\n", output_file);
    std::fprintf(output_file, "<windowstart>%d</windowstart>\n", start_pstn + 1);
    std::fprintf(output_file, "<windowend>%d</windowend>\n", start_pstn + length);
  } else {
    std::printf("\n* Processing window [%d : %d] *\n\n", start_pstn + 1, start_pstn + length);
  }
  dblMinPer = 2 * minperiod;
  if (length < 2 * minperiod) {
    std::puts("Processed sequence is too short\n");
  } else {
    SearchWindow(window, length);
    printNbOfReps();
  }
  // Periods carried to the next window belong to this sequence only, also
  // when the last window was too short or stopped before its run assembly.
  if (last) ReleaseTransReps();
  if (xmloutput) std::fputs("</window>\n", output_file);
}

[[noreturn]] void TooLong() {
  std::fprintf(stderr, "Error: the sequence is longer than %d letters\n", INT_MAX);
  EndRun(100, Closing::Results);
}

bool EndsSequence(int c) { return c == EOF || (situation == 1 && c == '>'); }

}  // namespace

void SearchWindow(char *window, int length) {
  if (lim == 0)
    maxreps(window, length);
  else
    mismatchProgram(window, length);
}

void SetInputFile(const char *path) { inputPath = path; }

int RetrieveByte(FILE *file) {
  // One thread reads the input: the byte needs no lock of the stream.
  int c = getc_unlocked(file);
  if (c == EOF && std::ferror(file)) {
    EndOnBrokenInput(Closing::Results);
    std::fprintf(stderr, "Error: Cannot read file '%s'!\n", inputPath);
    EndRun(3, Closing::Results);
  }
  return c;
}

int RetrieveChar(FILE *file) {
  int c;
  do {
    c = RetrieveByte(file);
  } while (c == '\n');
  return c;
}

void ProcessSeqFromCommandLine(const char *sequence) {
  int n = inputLength;
  char *buffer = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 3));
  if (buffer == nullptr) {
    std::fputs("Error: Not enough memory for the sequence\n", stderr);
    EndRun(20, Closing::Results);
  }
  buffer[0] = 0;
  buffer[1] = 0;
  std::memcpy(buffer + 2, sequence, static_cast<size_t>(n));
  buffer[n + 2] = 0;
  char *x = buffer + 2;  // x[i] is the letter at 0-based position i

  prevLetterCheck = 0;
  start_pstn = from;
  while (step > 0 && n - start_pstn > 2 * step && (!toWasSpecified || start_pstn + 2 * step < to)) {
    char *window = x + start_pstn;
    window[-2] = 0;
    window[-1] = 0;
    nextLetterCheck = static_cast<unsigned char>(window[2 * step]);
    window[2 * step] = 0;
    ProcessWindow(window, 2 * step, 0);
    window[2 * step] = static_cast<char>(nextLetterCheck);
    prevLetterCheck = static_cast<unsigned char>(window[step - 1]);
    start_pstn += step;
  }
  int end = toWasSpecified ? to : n;
  char *window = x + start_pstn;
  window[-2] = 0;
  window[-1] = 0;
  window[end - start_pstn] = 0;
  nextLetterCheck = 0;
  ProcessWindow(window, end - start_pstn, 1);
  std::free(buffer);
}

int ProcessSeqFromFile(FILE *file) {
  prevLetterCheck = 0;
  nrRep = 0;
  int c;
  for (int skipped = 0; skipped < from; ++skipped) {
    c = RetrieveChar(file);
    if (EndsSequence(c)) {
      std::printf("Warning: The sequence is shorter than FROM parameter (%d)\n\n", from + 1);
      return c;
    }
  }

  std::int64_t capacity = step > 0 ? 2 * static_cast<std::int64_t>(step)
                                   : std::min<std::int64_t>(to - from, inputLength);
  char *buffer = static_cast<char *>(std::malloc(static_cast<size_t>(capacity) + 3));
  if (buffer == nullptr) {
    std::fputs("Error: Not enough memory for the sequence\n", stderr);
    EndRun(20, Closing::Results);
  }
  buffer[0] = 0;
  buffer[1] = 0;
  char *window = buffer + 2;
  start_pstn = from;
  int held = 0;             // letters in the buffer
  std::int64_t taken = from;  // letters of the sequence read so far, skipped ones included
  c = RetrieveChar(file);
  while (!EndsSequence(c) && taken < to) {
    window[held++] = static_cast<char>(c);
    taken += 1;
    c = RetrieveChar(file);
    if (step > 0 && held == 2 * step && taken < to && !EndsSequence(c)) {
      nextLetterCheck = static_cast<unsigned char>(c);
      window[held] = 0;
      ProcessWindow(window, held, 0);
      prevLetterCheck = static_cast<unsigned char>(window[step - 1]);
      std::memmove(window, window + step, static_cast<size_t>(step));
      held = step;
      start_pstn += step;
    }
  }
  // The size of a file beyond the range of an int was clamped: letters left
  // after that many mean a sequence too long to be numbered.
  if (taken == to && !toWasSpecified && !EndsSequence(c)) TooLong();
  window[held] = 0;
  nextLetterCheck = 0;
  ProcessWindow(window, held, 1);
  std::free(buffer);

  if (taken == to) {
    // c is the character after the last letter taken: it may already be the
    // next record's '>'.
    while (!EndsSequence(c)) c = RetrieveChar(file);
    return c;
  }
  if (toWasSpecified) std::printf("Warning: TO(=%d) is beyond the end of sequence\n", to);
  return c;
}

int ReadSeqName(FILE *file) {
  char name[81];
  int stored = 0;
  int c = RetrieveByte(file);
  while (c != '\n' && c != EOF) {
    if (stored < 80) name[stored++] = static_cast<char>(c);
    c = RetrieveByte(file);
  }
  name[stored] = '\0';
  const char *shown = name;
  while (*shown == ' ') ++shown;
  if (xmloutput) {
    std::fputs("<sequence-name>", output_file);
    WriteXmlText(shown);
    std::fputs("</sequence-name>\n", output_file);
  } else {
    std::printf("Processing sequence '%s'\n", shown);
  }
  if (c == EOF) std::puts("Warning: unexpected end-of-file after sequence name");
  return c;
}

void ProcessFastaRecords(FILE *file) {
  int c;
  do {
    if (ReadSeqName(file) == EOF) return;
    nrRep = 0;
    tooBigReps = 0;
    if (xmloutput) {
      std::fputs("<repetitions>\n", output_file);
      repetitionsOpen = 1;
    }
    c = ProcessSeqFromFile(file);
    if (xmloutput) {
      std::fputs("</repetitions>\n", output_file);
      repetitionsOpen = 0;
    }
  } while (c == '>');
}
