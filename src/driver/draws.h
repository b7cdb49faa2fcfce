// The draws a run makes for its ambiguous bases, counted without a search.
//
// A run draws once for each N or n of a window it recodes, in the order of
// the letters. Windows overlap, and the letters two windows share are
// recoded once, by the earlier one; a window is recoded when it holds at
// least twice the minimal period of letters; gaps (-gaps) lie in no window.
// So a sequence draws for its N's outside gaps that lie in a recoded window,
// and the draws before a letter are those of the N's before it. A run that
// starts at a later record (a job of a split run, a -region run) reaches the
// draws a whole-file run makes there by starting after that many draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>

class RandomDraws;

// Counts the draws of the sequences fed to it as a run with the given
// parameters makes them.
class DrawCounter {
 public:
  struct Rules {
    std::int64_t from = 0;          // 0-based: the letters before it are read, not searched
    std::int64_t to = INT64_MAX;    // the letters from it on are not searched
    std::int64_t gapLength = 0;     // 0: no gaps
    std::int64_t step = 0;          // 0: no windows but the stretches
    std::int64_t shortest = 2;      // the letters of the shortest window recoded
  };
  // The rules of the run's parameters (after their checks); `wholeRecords`
  // leaves -from and -to out (a -region run, whose ranges are its own).
  static Rules RunRules(bool wholeRecords);

  explicit DrawCounter(const Rules &rules) : rules_(rules) {}

  // A sequence begins; `watch` (0-based, or -1) is a letter of it whose
  // draws before it Watched() tells.
  void StartSequence(std::int64_t watch = -1);
  // Letters of the sequence, each byte one (a -s sequence).
  void Letters(const char *letters, std::size_t n);
  // The bytes of the sequence's text, as the reader takes them: a line feed,
  // and a carriage return before one, are no letters.
  void Text(const char *bytes, std::size_t n);
  void EndSequence();

  // The draws of the sequences and stretches ended.
  std::int64_t Made() const { return made_; }
  // The draws before the watched letter of the sequence begun last. Exact
  // once the stretch that holds the letter has ended, or the sequence;
  // before that, as if that stretch were recoded up to the letter, which it
  // is wherever a run that starts at the letter recodes a window there.
  std::int64_t Watched() const;

 private:
  void Letter(bool ambiguous);
  void StretchLetter(bool ambiguous, std::int64_t at);
  void ReleaseHeld();
  void EndStretch();

  Rules rules_;
  std::int64_t made_ = 0;
  bool open_ = false;         // a sequence has begun and not ended
  bool carriageReturn_ = false;
  std::int64_t position_ = 0; // letters of the sequence so far
  std::int64_t run_ = 0;      // N's in a row up to the last letter (up to gapLength)
  std::int64_t held_ = 0;     // those of them in the range, not yet known as gap or letters
  std::int64_t heldEnd_ = 0;  // the position after the last of them
  bool afterRange_ = false;   // past -to, only a held run is completed
  // The stretch being read: where it begins, its letters, its N's, and the
  // positions of its N's among its last `shortest` letters.
  std::int64_t begin_ = 0, letters_ = 0, ambiguous_ = 0;
  std::deque<std::int64_t> lastAmbiguous_;
  // The watched letter.
  std::int64_t watch_ = -1;
  enum class Watch { None, Ahead, InStretch, Known } watchState_ = Watch::None;
  std::int64_t watchBase_ = 0;   // draws made before its stretch
  std::int64_t watchBefore_ = 0; // N's of its stretch before it
  std::int64_t watchHeld_ = 0;   // N's before it held in a run
  std::int64_t watchValue_ = 0;  // Known
};

// The draws of an unseeded generator after `count` draws; the last state
// asked is kept, so that asking for counts that grow skips only the
// difference.
RandomDraws DrawsAfter(std::int64_t count);

// -countdraws: writes, for each sequence of the input, its name, the draws
// a run makes before it and those it makes in it, on standard output, and
// ends the run. `file` is the opened input, or null for the -s `sequence`.
[[noreturn]] void CountDrawsAndEnd(FILE *file, const char *path, const char *sequence);

// Ends the run when -countdraws is given with an option that writes results.
void CheckDrawOptions(bool outputsGiven, bool regionsGiven);
