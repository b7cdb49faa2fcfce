#include "driver/input.h"
#include "common/streams.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "approximate/mismatch.h"
#include "approximate/runs.h"
#include "common/alloc.h"
#include "common/status.h"
#include "common/window.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/xml_text.h"
#include "driver/gaps.h"
#include "driver/jobs.h"
#include "common/params.h"
#include "driver/progress.h"
#include "driver/reader.h"
#include "driver/regions.h"
#include "exact/maxreps.h"
#include "indels/seeds.h"
#include "output/outputs.h"
#include "common/records.h"
#include "report/format.h"
#include "report/indel_listing.h"

namespace {

const char *inputPath = "";

// A buffer for `letters` letters framed as a window: two zero bytes before
// them and room for the zero after them.
char *NewSequenceBuffer(std::int64_t letters) {
  char *buffer = static_cast<char *>(QuarnMalloc(static_cast<size_t>(letters) + 3));
  if (buffer == nullptr) {
    std::fputs("Error: Not enough memory for the sequence\n", Err());
    EndRun(status::kNoMemoryWindow, Closing::Results);
  }
  buffer[0] = 0;
  buffer[1] = 0;
  return buffer;
}

// Runs the per-window steps on the framed window, here or in a job.
void ProcessWindow(char *window, int length, int last) {
  ProgressLetters(static_cast<std::int64_t>(start_pstn) + length);
  PlaceRegionDraws(window, length);
  if (JobsStarted())
    QueueWindow(window, length, last);
  else
    SearchFramedWindow(window, length, last);
}

// Runs the windows of the stretch [begin, end) of the -s sequence x, framed
// in place: before a window the two bytes before its first letter become
// zero, the byte after its last letter is saved in nextLetterCheck and
// replaced by zero, and put back after a non-last window.
void ProcessStretchInPlace(char *x, int begin, int end) {
  prevLetterCheck = 0;
  start_pstn = begin;
  while (step > 0 && end - start_pstn > 2 * step) {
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
  char *window = x + start_pstn;
  window[-2] = 0;
  window[-1] = 0;
  window[end - start_pstn] = 0;
  nextLetterCheck = 0;
  ProcessWindow(window, end - start_pstn, 1);
}

// After an end of file: ends the run when it was an error of the stream.
void EndIfBroken(FILE *file) {
  if (!std::ferror(file)) return;
  EndOnBrokenInput(Closing::Results);
  EndOnRegionError(Closing::Results);
  std::fprintf(Err(), "Error: Cannot read file '%s'!\n", inputPath);
  EndRun(status::kCannotOpenInput, Closing::Results);
}

bool EndsSequence(int c) { return c == EOF || (situation == 1 && c == '>'); }

// After a carriage return: whether a line feed follows, read with it (the
// two end a line, as a line feed alone does); otherwise the byte after it is
// left for the next read.
bool LineFeedFollows(FILE *file) {
  int next = getc_unlocked(file);
  if (next == '\n') return true;
  if (next != EOF) ungetc(next, file);
  return false;
}

// Reads the letters of the sequence straight into `into`, up to n of them,
// with the line ends skipped; c becomes the character after them, as
// RetrieveChar gives it (an error of the stream ends the run).  Returns the
// letters read.
int RetrieveLetters(FILE *file, char *into, int n, int &c) {
  const bool fasta = situation == 1;
  int k = 0;
  int ch;
  for (;;) {
    ch = getc_unlocked(file);
    // Past '>' in the byte order: neither a line end nor an end of sequence.
    if (ch > '>' && k < n) {
      into[k++] = static_cast<char>(ch);
      continue;
    }
    if (ch == '\n' || (ch == '\r' && LineFeedFollows(file))) continue;
    if (ch == EOF || (fasta && ch == '>') || k == n) break;
    into[k++] = static_cast<char>(ch);
  }
  NoteNs(into, k, sequenceLetters);
  sequenceLetters += k;
  if (ch == EOF)
    EndIfBroken(file);
  else if (!EndsSequence(ch))
    CountLetter(ch);
  c = ch;
  return k;
}

// The windows of the stretches of a file sequence, cut as its letters
// arrive. A full window of 2 * step letters is searched as a non-last window
// when the next letter of its stretch arrives, and what is held when the
// stretch ends is its last window.
class StretchWindows {
 public:
  explicit StretchWindows(char *window) : window_(window) {}

  // Takes the letter at 0-based position `position` of the sequence.
  void Push(char letter, std::int64_t position) {
    if (held_ == 0) {
      start_pstn = static_cast<int>(position);
    } else if (step > 0 && held_ == 2 * step) {
      nextLetterCheck = static_cast<unsigned char>(letter);
      window_[held_] = 0;
      ProcessWindow(window_, held_, 0);
      any = true;
      prevLetterCheck = static_cast<unsigned char>(window_[step - 1]);
      std::memmove(window_, window_ + step, static_cast<size_t>(step));
      held_ = step;
      start_pstn += step;
    }
    window_[held_++] = letter;
  }

  // After a Push: the letters that follow in `file`, up to `limit` of them,
  // while the window holds them without one falling due (no gap letters are
  // watched for); `c` becomes the character after them, as RetrieveChar
  // gives it.  Returns the letters taken.
  int Take(FILE *file, std::int64_t limit, int &c) {
    std::int64_t room = step > 0 ? 2 * static_cast<std::int64_t>(step) - held_ : limit;
    int n = static_cast<int>(std::min(room, limit));
    int taken = RetrieveLetters(file, window_ + held_, n, c);
    held_ += taken;
    return taken;
  }

  // Ends the stretch: what is held is its last window. The next stretch
  // starts with nothing before it.
  void End() {
    if (held_ == 0) return;
    window_[held_] = 0;
    nextLetterCheck = 0;
    ProcessWindow(window_, held_, 1);
    any = true;
    held_ = 0;
    prevLetterCheck = 0;
  }

  bool any = false;  // a window of the sequence has been processed

 private:
  char *window_;  // the letters held start here; the two bytes before are zero
  int held_ = 0;  // letters held
};

[[noreturn]] void TooLong() {
  std::fprintf(Err(), "Error: the sequence is longer than %d letters\n", INT_MAX);
  EndRun(status::kTooLong, Closing::Results);
}

}  // namespace

void SearchFramedWindow(char *window, int length, int last) {
  nrRep = 0;
  tooBigReps = 0;
  LastWindow = last;
  if (xmloutput) {
    std::fputs("<window>\n", output_file);
    reportPlace = Closing::Window;
    std::fprintf(output_file, "<windowstart>%d</windowstart>\n", start_pstn + 1);
    std::fprintf(output_file, "<windowend>%d</windowend>\n", start_pstn + length);
  } else if (textReport) {
    std::fprintf(Out(), "\n* Processing window [%d : %d] *\n\n", start_pstn + 1, start_pstn + length);
  }
  if (length < SetDblMinPer(minperiod)) {
    PutLine("Processed sequence is too short\n");
  } else {
    // Seeds of a window that ended before its stage are not this window's.
    if (indelsWanted) indels::DropSeeds();
    SearchWindow(window, length);
    // The search leaves the window's letters recoded in place.
    if (indelsWanted) ListIndelRepeats(window, length);
    printNbOfReps();
  }
  // Periods carried to the next window belong to this sequence only, also
  // when the last window was too short or stopped before its run assembly.
  if (last) ReleaseTransReps();
  if (xmloutput) {
    std::fputs("</window>\n", output_file);
    reportPlace = Closing::Results;
  }
}

void SearchWindow(char *window, int length) {
  if (lim == 0)
    maxreps(window, length);
  else
    mismatchProgram(window, length);
}

void SetInputFile(const char *path) {
  inputPath = path;
  sequenceLabel = {SequenceLabel::PlainFile, path, 0};
}

int RetrieveByte(FILE *file) {
  // One thread reads the input: the byte needs no lock of the stream.
  int c = getc_unlocked(file);
  if (c == EOF) EndIfBroken(file);
  return c;
}

int RetrieveChar(FILE *file) {
  int c;
  do {
    c = RetrieveByte(file);
  } while (c == '\n' || (c == '\r' && LineFeedFollows(file)));
  if (!EndsSequence(c)) CountLetter(c);
  return c;
}

void ProcessSeqFromCommandLine(const char *sequence) {
  sequenceLabel = {};
  int n = inputLength;
  NoteNs(sequence, n, 0);
  char *buffer = NewSequenceBuffer(n);
  std::memcpy(buffer + 2, sequence, static_cast<size_t>(n));
  buffer[n + 2] = 0;
  char *x = buffer + 2;  // x[i] is the letter at 0-based position i

  int end = toWasSpecified ? to : n;
  if (gapLength == 0) {
    ProcessStretchInPlace(x, from, end);
  } else {
    // The stretches are found before any window rewrites its letters.
    std::vector<Stretch> stretches = FindStretches(x, n, from, end, gapLength);
    // A range that is all gap gets the empty window of an empty sequence.
    if (stretches.empty()) stretches.push_back({from, from});
    for (const Stretch &s : stretches) ProcessStretchInPlace(x, s.begin, s.end);
  }
  QuarnFree(buffer);
}

int ProcessSeqFromFile(FILE *file, std::int64_t lettersLeftOut) {
  prevLetterCheck = 0;
  nrRep = 0;
  int c;
  std::int64_t run = 0;  // N's in a row up to the letter read last (counted up to gapLength)
  for (std::int64_t skipped = lettersLeftOut; skipped < from; ++skipped) {
    c = RetrieveChar(file);
    if (EndsSequence(c)) {
      std::fprintf(Out(), "Warning: The sequence is shorter than FROM parameter (%d)\n\n", from + 1);
      return c;
    }
    if (gapLength > 0) run = IsGapLetter(c) ? std::min<std::int64_t>(run + 1, gapLength) : 0;
  }

  std::int64_t capacity = step > 0 ? 2 * static_cast<std::int64_t>(step)
                                   : std::min<std::int64_t>(to - from, inputLength);
  char *buffer = NewSequenceBuffer(capacity);
  StretchWindows windows(buffer + 2);
  start_pstn = from;
  // N's of the run in progress that lie in the range, held back until the
  // run either reaches gapLength (a gap: they are dropped) or ends short of
  // it (letters of the stretch).
  HeldRun held;
  std::int64_t taken = from;  // letters of the sequence read so far, skipped ones included
  // The held N's turn out to be letters: they end at position taken - 1.
  auto releaseHeld = [&] {
    if (held.empty()) return;
    std::int64_t at = taken - held.size();
    held.ForEach([&](char letter) { windows.Push(letter, at++); });
    held.Clear();
  };
  const bool gaps = gapLength > 0;
  c = RetrieveChar(file);
  while (!EndsSequence(c) && taken < to) {
    if (gaps && IsGapLetter(c)) {
      if (run < gapLength) {
        run += 1;
        held.Add(static_cast<char>(c));
        if (run == gapLength) {
          held.Clear();
          windows.End();
          NoteGap(taken + 1 - gapLength, taken + 1);
        }
      } else {
        NoteGap(taken, taken + 1);
      }
    } else {
      releaseHeld();
      run = 0;
      windows.Push(static_cast<char>(c), taken);
      if (!gaps) {
        taken += 1;
        taken += windows.Take(file, to - taken, c);
        continue;
      }
    }
    taken += 1;
    c = RetrieveChar(file);
  }
  // The size of a file beyond the range of an int was clamped: letters left
  // after that many mean a sequence too long to be numbered.
  if (taken == to && !toWasSpecified && !EndsSequence(c)) TooLong();
  if (!held.empty()) {
    // A run of N's cut by -to is a gap when it reaches gapLength beyond it.
    while (run < gapLength && !EndsSequence(c) && IsGapLetter(c)) {
      run += 1;
      c = RetrieveChar(file);
    }
    if (run < gapLength) releaseHeld();
    else NoteGap(taken - held.size(), taken);
  }
  windows.End();
  // A range without letters (an empty sequence, or one that is all gap) is
  // one empty window.
  if (!windows.any) {
    start_pstn = from;
    buffer[2] = 0;
    nextLetterCheck = 0;
    ProcessWindow(buffer + 2, 0, 1);
  }
  QuarnFree(buffer);

  if (taken == to) {
    // c is the character after the last letter taken (or after the run of
    // N's read beyond it): it may already be the next record's '>'.
    while (!EndsSequence(c)) c = RetrieveChar(file);
    return c;
  }
  if (toWasSpecified) std::fprintf(Out(), "Warning: TO(=%d) is beyond the end of sequence\n", to);
  return c;
}

int ReadSeqName(FILE *file) {
  char name[81];
  int stored = 0;
  int c = RetrieveByte(file);
  while (c != '\n' && c != EOF) {
    if (c == '\r' && LineFeedFollows(file)) {
      c = '\n';
      break;
    }
    if (stored < 80) name[stored++] = static_cast<char>(c);
    NoteNameByte(c);
    c = RetrieveByte(file);
  }
  name[stored] = '\0';
  const char *shown = name;
  while (*shown == ' ') ++shown;
  // The messages name the record by its first word, as the -o formats do.
  const char *word = shown + std::strspn(shown, " \t\r");
  sequenceLabel.record += 1;
  sequenceLabel.name.assign(word, std::strcspn(word, " \t\r"));
  if (xmloutput) {
    std::fputs("<sequence-name>", output_file);
    WriteXmlText(shown);
    std::fputs("</sequence-name>\n", output_file);
  } else if (textReport) {
    std::fprintf(Out(), "Processing sequence '%s'\n", shown);
  }
  if (c == EOF) PutLine("Warning: unexpected end-of-file after sequence name");
  return c;
}

void ProcessFastaRecords(FILE *file) {
  sequenceLabel = {SequenceLabel::FastaRecord, "", 0};
  int c;
  do {
    ProgressRecord();
    if (ReadSeqName(file) == EOF) return;
    const std::int64_t leftOut = StartRegionRecord();
    nrRep = 0;
    tooBigReps = 0;
    if (xmloutput) {
      std::fputs("<repetitions>\n", output_file);
      repetitionsOpen = 1;
    }
    c = ProcessSeqFromFile(file, leftOut);
    EndRegionRecord();
    FinishSequence();
    if (xmloutput) {
      std::fputs("</repetitions>\n", output_file);
      repetitionsOpen = 0;
    }
  } while (c == '>');
}

void FinishSequence() { FinishSequence(std::string()); }

void FinishSequence(const std::string &name, std::int64_t letters) {
  SequenceRecords seq = TakeSequence(name, letters);
  if (JobsStarted()) {
    QueueSequenceForWriter(std::move(seq));
    return;
  }
  WriteSequenceRecords(seq);
}
