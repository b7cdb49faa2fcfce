/*
 * Counts the random draws that N's cost, without searching, and brings a generator to the state
 * after a given count. Letters pass from Text or Letters to Letter, which skips what lies outside
 * the range, holds back N's that may form a gap and gives the rest to StretchLetter. EndStretch
 * works out which letters of the stretch the windows recode and adds their N's to the total.
 * EndSequence must follow the last letter, since it settles the stretch still open.
 */
#include "driver/draws.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>

#include "common/fatal.h"
#include "common/params.h"
#include "common/random.h"
#include "common/records.h"
#include "common/status.h"
#include "common/streams.h"
#include "driver/input.h"
#include "encoding/messages.h"
#include "output/outputs.h"

namespace {

bool IsAmbiguous(char c) { return c == 'N' || c == 'n'; }

// The last state DrawsAfter gave, and its count.
constinit thread_local RandomDraws lastDraws;
constinit thread_local std::int64_t lastCount = 0;

}  // namespace

// Positions count from 0 in each sequence: from is the first one counted, to the first one left
// out. Step 0 makes the whole stretch one window.
DrawCounter::Rules DrawCounter::RunRules(bool wholeRecords) {
  Rules rules;
  if (!wholeRecords) {
    rules.from = from;
    rules.to = toWasSpecified ? to : INT64_MAX;
  }
  rules.gapLength = gapLength;
  rules.step = step > 0 ? step : 0;
  rules.shortest = 2 * static_cast<std::int64_t>(minperiod);
  return rules;
}

// made_ is not reset, so the total runs on from one sequence to the next.
void DrawCounter::StartSequence(std::int64_t watch) {
  if (open_) EndSequence();
  open_ = true;
  carriageReturn_ = false;
  position_ = run_ = held_ = 0;
  afterRange_ = false;
  begin_ = letters_ = ambiguous_ = 0;
  lastAmbiguous_.clear();
  watch_ = watch;
  watchState_ = watch >= 0 ? Watch::Ahead : Watch::None;
  watchBase_ = watchBefore_ = watchHeld_ = watchValue_ = 0;
}

void DrawCounter::Letters(const char *letters, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Letter(IsAmbiguous(letters[i]));
}

// carriageReturn_ outlives the call, so a CR and LF split between two buffers are still dropped as
// a pair. A CR before anything else counts as a letter.
void DrawCounter::Text(const char *bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (carriageReturn_) {
      carriageReturn_ = false;
      if (c == '\n') continue;
      Letter(false);
    }
    if (c == '\n') continue;
    if (c == '\r') {
      carriageReturn_ = true;
      continue;
    }
    Letter(IsAmbiguous(c));
  }
}

void DrawCounter::EndSequence() {
  if (!open_) return;
  // A carriage return at the end is a letter; so are N's held in a run that
  // the end cut short of a gap.
  if (carriageReturn_) Letter(false);
  carriageReturn_ = false;
  ReleaseHeld();
  EndStretch();
  if (watchState_ == Watch::Ahead) {
    watchValue_ = made_;
    watchState_ = Watch::Known;
  }
  open_ = false;
}

std::int64_t DrawCounter::Watched() const {
  switch (watchState_) {
    case Watch::Known:
      return watchValue_;
    // Provisional while the stretch is open: EndStretch may find that some of these N's are not
    // drawn.
    case Watch::InStretch:
      return watchBase_ + watchBefore_;
    default:
      return made_;
  }
}

void DrawCounter::Letter(bool ambiguous) {
  // Done before this letter is handled, so that it is not counted as lying before the watched
  // position. N's held by now are noted apart, as they count only if their run falls short of a
  // gap.
  if (watchState_ == Watch::Ahead && position_ == watch_) {
    watchState_ = Watch::InStretch;
    watchBase_ = made_;
    watchBefore_ = ambiguous_;
    watchHeld_ = held_;
  }
  const std::int64_t at = position_++;
  const std::int64_t gap = rules_.gapLength;
  if (at < rules_.from) {
    // N's before the range still lengthen the run: with a gap of 10, 4 before the range and 6
    // inside it make a gap.
    if (gap > 0) run_ = ambiguous ? std::min(run_ + 1, gap) : 0;
    return;
  }
  if (at >= rules_.to) {
    // Past the range only a run held at its end is read on, until it is a
    // gap or ends short of one.
    if (held_ == 0 || afterRange_) return;
    if (ambiguous && run_ < gap) {
      run_ += 1;
      if (run_ == gap) {
        held_ = 0;
        afterRange_ = true;
      }
      return;
    }
    ReleaseHeld();
    afterRange_ = true;
    return;
  }
  // N's wait until their run is decided. At the gap length they are dropped and the stretch ends
  // before them; further N's of the same run are dropped too.
  if (gap > 0 && ambiguous) {
    if (run_ < gap) {
      run_ += 1;
      held_ += 1;
      heldEnd_ = at + 1;
      if (run_ == gap) {
        held_ = 0;
        EndStretch();
      }
    }
    return;
  }
  ReleaseHeld();
  run_ = 0;
  StretchLetter(ambiguous, at);
}

void DrawCounter::StretchLetter(bool ambiguous, std::int64_t at) {
  if (letters_ == 0) begin_ = at;
  letters_ += 1;
  if (!ambiguous) return;
  ambiguous_ += 1;
  // Only N's among the last shortest positions are kept. The tail that EndStretch may leave out is
  // shorter than that, so none of its N's is missed.
  lastAmbiguous_.push_back(at);
  while (lastAmbiguous_.front() <= at - rules_.shortest) lastAmbiguous_.pop_front();
}

void DrawCounter::ReleaseHeld() {
  if (held_ == 0) return;
  for (std::int64_t at = heldEnd_ - held_; at < heldEnd_; ++at) StretchLetter(true, at);
  if (watchState_ == Watch::InStretch) {
    watchBefore_ += watchHeld_;
    watchHeld_ = 0;
  }
  held_ = 0;
}

void DrawCounter::EndStretch() {
  if (letters_ > 0) {
    const std::int64_t L = letters_, step = rules_.step, shortest = rules_.shortest;
    const std::int64_t end = begin_ + L;
    // The letters recoded: [begin_, cutoff). Windows of 2 * step letters
    // start every step letters while more than 2 * step letters remain; the
    // rest is the last window.
    std::int64_t cutoff;
    if (step == 0 || L <= 2 * step) {
      cutoff = L >= shortest ? end : begin_;
    } else if (2 * step < shortest) {
      cutoff = begin_;
    } else {
      // Start of the last window: with begin_ 0, step 10 and 25 letters it is (25 - 20 + 9) / 10 *
      // 10 = 10, leaving 15 letters. If shortest is 20, that window is skipped and the cutoff is
      // 20, where the window before it ends.
      const std::int64_t last = begin_ + (L - 2 * step + step - 1) / step * step;
      cutoff = end - last >= shortest ? end : last + step;
    }
    std::int64_t drawn = 0;
    if (cutoff > begin_)
      drawn = ambiguous_ - std::count_if(lastAmbiguous_.begin(), lastAmbiguous_.end(),
                                         [&](std::int64_t at) { return at >= cutoff; });
    if (watchState_ == Watch::InStretch) {
      // With the cutoff at or past the watched position, every N of the stretch before it was
      // drawn; otherwise all the drawn ones lie before it.
      watchValue_ = watchBase_ + (cutoff >= watch_ ? watchBefore_ : drawn);
      watchState_ = Watch::Known;
    }
    made_ += drawn;
  } else if (watchState_ == Watch::InStretch) {
    watchValue_ = watchBase_;
    watchState_ = Watch::Known;
  }
  letters_ = ambiguous_ = 0;
  lastAmbiguous_.clear();
}

RandomDraws DrawsAfter(std::int64_t count) {
  // Steps on from the last answer: 100 and then 150 costs 50 more steps, while a smaller count
  // replays from a fresh RandomDraws.
  if (count < lastCount) {
    lastDraws = RandomDraws{};
    lastCount = 0;
  }
  for (; lastCount < count; ++lastCount) lastDraws.Next();
  return lastDraws;
}

void CheckDrawOptions(bool outputsGiven, bool regionsGiven) {
  if (!countDraws || (!outputsGiven && !regionsGiven)) return;
  std::fputs("Error: -countdraws counts the draws of the whole input and writes nothing else:\n"
             "it cannot be combined with -o, -xmloutput, -filter or -region\n",
             Err());
  EndRun(status::kCountDrawsOptions, Closing::Head);
}

void CountDrawsAndEnd(FILE *file, const char *path, const char *sequence) {
  DrawCounter counter(DrawCounter::RunRules(false));
  FILE *out = RoutedStandardOutput();
  auto write = [&](const std::string &name, std::int64_t before) {
    // A total that goes from 7 to 12 over a sequence is written as 7 and 5.
    std::fprintf(out, "%s\t%" PRId64 "\t%" PRId64 "\n", name.c_str(), before, counter.Made() - before);
  };
  // The letters of a sequence up to its end (EOF, or '>' in a FASTA file);
  // returns the byte that ended it.
  auto count = [&](bool fasta) {
    char buffer[1 << 16];
    std::size_t held = 0;
    int c;
    while ((c = RetrieveByte(file)) != EOF && !(fasta && c == '>')) {
      buffer[held++] = static_cast<char>(c);
      if (held == sizeof buffer) {
        counter.Text(buffer, held);
        held = 0;
      }
    }
    counter.Text(buffer, held);
    counter.EndSequence();
    return c;
  };
  if (file == nullptr) {
    // The letters of -s are taken as they are: no byte ends a line there.
    counter.StartSequence();
    counter.Letters(sequence, static_cast<std::size_t>(inputLength));
    counter.EndSequence();
    write("sequence", 0);
  } else if (situation == 0) {
    counter.StartSequence();
    count(false);
    write(FileSequenceName(path), 0);
  } else {
    // The records keep their names as the -o outputs name them.
    recordsWanted = true;
    int c = RetrieveByte(file);
    if (c != '>') {
      WriteNotFasta(c);
      EndRun(status::kFastaWithoutHeader, Closing::Results);
    }
    // count returns the '>' that opens the next record, so the loop goes straight on to its name.
    do {
      if (ReadSeqName(file) == EOF) break;
      const std::int64_t before = counter.Made();
      counter.StartSequence();
      c = count(true);
      write(TakeSequence(std::string(), 0).name, before);
    } while (c == '>');
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(Err(), "Error: cannot write to standard output: %s\n", std::strerror(errno));
    EndRun(status::kWriteFailed, Closing::None);
  }
  EndRun(status::kSuccess, Closing::None);
}
