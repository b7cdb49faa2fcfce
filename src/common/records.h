// The repetitions of one sequence as the -o formats see them: each listed
// repetition once, with what the formats derive from its letters, collected
// while the sequence is searched and handed to the writers at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RepRecord {
  int start;          // first letter, 1-based in the sequence (as listed)
  int end;            // last letter, 1-based, inclusive
  int length;         // end - start + 1
  int period;
  float exponent;     // length / period, as listed
  float errorRate;    // as listed
  std::string unit;   // consensus of the copies, upper case
  int composition[4];  // letters A, C, G, T of the repetition
  int matches;        // letter pairs one period apart that agree
  int mismatches;     // letter pairs one period apart that differ
  // A repetition with insertions and deletions (-indels): the columns of its
  // alignment to the unit repeated. matches and mismatches above then count
  // the alignment's columns of two equal and two different letters; unit is
  // the alignment's consensus, exponent its number of copies and errorRate
  // 1 - matches / columns. alignScore is negative for the other repetitions.
  int alignScore = -1;
  int insertions = 0;  // letters of the repetition aligned to no unit letter
  int deletions = 0;   // unit letters aligned to no letter of the repetition
  int Columns() const { return matches + mismatches + insertions + deletions; }
  // The copies as the listing shows them, separated by single blanks; kept
  // only when copiesWanted is set.
  std::string copiesText = std::string();
};

// A gap of -gaps: the 0-based positions [begin, end) of the sequence.
struct GapSpan {
  int begin;
  int end;
};

struct SequenceRecords {
  std::string name;             // the sequence's name in the formats
  std::int64_t letters;         // letters of the whole sequence
  std::vector<RepRecord> reps;  // sorted by start, end, period; each once
  std::vector<GapSpan> gaps;    // the gaps met, in order, touching ones joined
  // Every run of letters N (either case) of the whole sequence, in order:
  // gaps and N's among the letters alike, also before -from and after -to.
  std::vector<GapSpan> nRuns;
  // Kept only when lettersWanted: every letter of the whole sequence as
  // read (also before -from and after -to), and its FASTA name line as read
  // (without the line end).
  std::string text;
  std::string nameLine;
};

// Set when some -o format is written: only then are records collected.
extern bool recordsWanted;
// Set when the records also keep their copies as listed (copiesText). Per run.
extern bool copiesWanted;
// Set when the records also keep the letters of their sequence and its name
// line (text, nameLine). Per run.
extern bool lettersWanted;
// Letters of the current sequence read so far (FASTA record or plain file).
extern std::int64_t sequenceLetters;

// The record of the repetition whose `length` letters start at `letters`
// (position `start` in the sequence), with period `period` and the listed
// exponent and error rate.
RepRecord MakeRepRecord(const char *letters, int start, int length, int period, float exponent,
                        float errorRate);

// In a job of a run with several threads: where its listed repetitions go,
// to be added to their sequence in input order. Null: the current sequence.
extern constinit thread_local std::vector<RepRecord> *jobRecords;

// Adds a listed repetition to the current sequence.
void CollectRepetition(const char *letters, int start, int end, int period, float exponent,
                       float errorRate);
// Adds a listed repetition with insertions and deletions to the current
// sequence: `length` letters at `letters` (position `start`), with its
// consensus unit, number of copies, listed error rate and alignment.
void CollectIndelRepetition(const char *letters, int start, int length, const std::string &unit,
                            float copies, float errorRate, int score, int matches, int mismatches,
                            int insertions, int deletions);
// With copiesWanted: the copies of the repetition collected last, as listed.
void SetLastCopies(std::string text);
// Adds the gap letters [begin, end) to the current sequence.
void NoteGap(std::int64_t begin, std::int64_t end);
// Takes one byte of a FASTA name line; the first word (after leading blanks,
// up to a blank, tab or carriage return) names the sequence.
void NoteNameByte(int c);
// Notes the letter N at 0-based position `position` of the current sequence.
void NoteN(std::int64_t position);
// Notes the N's among the `n` letters at `letters`, the first at 0-based
// position `first` of the current sequence (and keeps the letters when
// lettersWanted).
void NoteNs(const char *letters, std::int64_t n, std::int64_t first);
// True for N and n.
inline bool IsNLetter(int c) { return (c | 0x20) == 'n'; }
// Counts the letter `c` of the current sequence (and keeps it when
// lettersWanted: KeepLetter).
void KeepLetter(int c);
inline void CountLetter(int c) {
  if (recordsWanted) {
    if (IsNLetter(c)) NoteN(sequenceLetters);
    if (lettersWanted) KeepLetter(c);
  }
  sequenceLetters += 1;
}

// Ends the current sequence: its records, sorted and each once, under `name`
// (empty: the FASTA name) with `letters` letters (negative: those counted).
// The collection starts afresh for the next sequence.
SequenceRecords TakeSequence(const std::string &name, std::int64_t letters);

// Drops the collection of an unfinished sequence and the count of sequences
// taken, as at program start (for a further run in the same process).
void ResetRecords();

// Sorts the records of `seq` by start, end and period and keeps each once.
void SortRecords(SequenceRecords &seq);

// An error rate in thousandths as it is listed (its three printed decimals).
int ListedThousandths(float errorRate);
// The listed error rate of `rep` in thousandths.
int ErrorThousandths(const RepRecord &rep);
// round(scale * part / whole), halves rounded up; whole > 0.
int RoundedShare(std::int64_t part, std::int64_t whole, int scale);
