/*
 * Builds up one sequence at a time: name bytes, letters, gaps, N runs and repetitions gather in a
 * single file-wide collection until TakeSequence hands it over and starts an empty one. A
 * repetition goes to the calling thread's job list when one is set, otherwise into that
 * collection. Names, letters and gaps have no such detour and always go to the shared collection,
 * which has no lock. The wanted flags decide what is kept, so they must be set before the first
 * byte of a sequence arrives.
 */
#include "common/records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

bool recordsWanted = false;
bool copiesWanted = false;
bool lettersWanted = false;
constinit thread_local std::vector<RepRecord> *jobRecords = nullptr;
std::int64_t sequenceLetters = 0;

namespace {

SequenceRecords current;  // the sequence being searched
bool nameEnded = false;   // the first word of the name line is complete
int sequencesTaken = 0;   // sequences ended so far

// The inner cast keeps a negative char out of toupper, where it would be undefined; the unsigned
// result can index a 256-entry table.
unsigned char Upper(char c) {
  return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

// For each position of the period, the letter most copies carry there; a tie
// goes to the letter met first, so to the first copy's letter when it is
// among the most frequent.
std::string Consensus(const char *letters, int length, int period) {
  // A repetition shorter than its period yields a unit of only `length` letters.
  std::string unit(static_cast<size_t>(std::min(period, length)), ' ');
  int counts[256] = {};
  for (int j = 0; j < period && j < length; ++j) {
    for (int i = j; i < length; i += period) counts[Upper(letters[i])] += 1;
    unsigned char best = Upper(letters[j]);
    // Only a strictly larger count replaces the first copy's letter: ACGACTAC with period 3 has G
    // and T once each in the third column, so the unit is ACG.
    for (int i = j + period; i < length; i += period)
      if (counts[Upper(letters[i])] > counts[best]) best = Upper(letters[i]);
    unit[static_cast<size_t>(j)] = static_cast<char>(best);
    // Clears just the entries this column touched, leaving the table zero for the next column
    // without wiping all 256.
    for (int i = j; i < length; i += period) counts[Upper(letters[i])] = 0;
  }
  return unit;
}

bool Before(const RepRecord &a, const RepRecord &b) {
  return std::tie(a.start, a.end, a.period) < std::tie(b.start, b.end, b.period);
}

// Compares the same three fields as Before, so equal records are neighbours after sorting and
// std::unique finds them all.
bool Same(const RepRecord &a, const RepRecord &b) {
  return a.start == b.start && a.end == b.end && a.period == b.period;
}

}  // namespace

RepRecord MakeRepRecord(const char *letters, int start, int length, int period, float exponent,
                        float errorRate) {
  RepRecord rep{start, start + length - 1, length, period, exponent, errorRate,
                Consensus(letters, length, period), {0, 0, 0, 0}, 0, 0};
  for (int i = 0; i < length; ++i) {
    // Other letters, N among them, are not counted, so the four counts can add up to less than
    // `length`.
    switch (Upper(letters[i])) {
      case 'A': rep.composition[0] += 1; break;
      case 'C': rep.composition[1] += 1; break;
      case 'G': rep.composition[2] += 1; break;
      case 'T': rep.composition[3] += 1; break;
      default: break;
    }
  }
  // There are length - period pairs: 8 letters with period 3 give 5.
  for (int i = 0; i + period < length; ++i) {
    if (Upper(letters[i]) == Upper(letters[i + period]))
      rep.matches += 1;
    else
      rep.mismatches += 1;
  }
  return rep;
}

void CollectRepetition(const char *letters, int start, int end, int period, float exponent,
                       float errorRate) {
  (jobRecords != nullptr ? *jobRecords : current.reps).push_back(MakeRepRecord(letters, start, end - start + 1, period, exponent, errorRate));
  if (!copiesWanted) return;
  // One period at a time, the last copy possibly partial.
  std::string text;
  const int length = end - start + 1;
  // ACGACTAC with period 3 becomes "ACG ACT AC".
  for (int copy = 0; copy < length; copy += period) {
    if (copy > 0) text += ' ';
    text.append(letters + copy, static_cast<size_t>(std::min(period, length - copy)));
  }
  SetLastCopies(std::move(text));
}

// Attaches to the last record of the same list the collecting functions append to, so it must run
// before another repetition is added; an empty list drops the text.
void SetLastCopies(std::string text) {
  std::vector<RepRecord> &reps = jobRecords != nullptr ? *jobRecords : current.reps;
  if (!reps.empty()) reps.back().copiesText = std::move(text);
}

void CollectIndelRepetition(const char *letters, int start, int length, const std::string &unit,
                            float copies, float errorRate, int score, int matches, int mismatches,
                            int insertions, int deletions) {
  int period = static_cast<int>(unit.size());
  RepRecord rep = MakeRepRecord(letters, start, length, period, copies, errorRate);
  // The values from fixed period steps are replaced by the alignment's, since an insertion or
  // deletion shifts the letters after it out of their columns.
  rep.unit = unit;
  rep.matches = matches;
  rep.mismatches = mismatches;
  rep.alignScore = score;
  rep.insertions = insertions;
  rep.deletions = deletions;
  (jobRecords != nullptr ? *jobRecords : current.reps).push_back(std::move(rep));
}

void NoteGap(std::int64_t begin, std::int64_t end) {
  if (!recordsWanted) return;
  std::vector<GapSpan> &gaps = current.gaps;
  // Spans must come in order of begin: [10, 20) followed by [20, 25) becomes [10, 25).
  if (!gaps.empty() && gaps.back().end >= begin)
    gaps.back().end = std::max(gaps.back().end, static_cast<int>(end));
  else
    gaps.push_back({static_cast<int>(begin), static_cast<int>(end)});
}

void NoteN(std::int64_t position) {
  std::vector<GapSpan> &runs = current.nRuns;
  if (!runs.empty() && runs.back().end == position)
    runs.back().end += 1;
  else
    runs.push_back({static_cast<int>(position), static_cast<int>(position) + 1});
}

void KeepLetter(int c) { current.text.push_back(static_cast<char>(c)); }

// Leaves sequenceLetters unchanged; positions come from `first` alone.
void NoteNs(const char *letters, std::int64_t n, std::int64_t first) {
  if (!recordsWanted) return;
  if (lettersWanted) current.text.append(letters, static_cast<size_t>(n));
  for (std::int64_t i = 0; i < n; ++i)
    if (IsNLetter(letters[i])) NoteN(first + i);
}

void NoteNameByte(int c) {
  if (!recordsWanted) return;
  if (lettersWanted) current.nameLine.push_back(static_cast<char>(c));
  if (nameEnded) return;
  bool blank = c == ' ' || c == '\t' || c == '\r';
  // Blanks before the first word find the name still empty and are skipped; the first one after it
  // closes the name.
  if (blank)
    nameEnded = !current.name.empty();
  else
    current.name.push_back(static_cast<char>(c));
}

SequenceRecords TakeSequence(const std::string &name, std::int64_t letters) {
  // Named sequences count too, so an unnamed third one becomes record3.
  sequencesTaken += 1;
  SequenceRecords done = std::move(current);
  if (!name.empty()) done.name = name;
  // A name line whose first word is empty: the record's number names it.
  if (done.name.empty()) done.name = "record" + std::to_string(sequencesTaken);
  done.letters = letters >= 0 ? letters : sequenceLetters;
  SortRecords(done);
  current = SequenceRecords{};
  nameEnded = false;
  sequenceLetters = 0;
  return done;
}

void ResetRecords() {
  current = SequenceRecords{};
  nameEnded = false;
  sequencesTaken = 0;
  sequenceLetters = 0;
  recordsWanted = false;
  copiesWanted = false;
  lettersWanted = false;
  jobRecords = nullptr;
}

void SortRecords(SequenceRecords &seq) {
  // Being stable, the sort lets the record collected first survive among duplicates.
  std::stable_sort(seq.reps.begin(), seq.reps.end(), Before);
  seq.reps.erase(std::unique(seq.reps.begin(), seq.reps.end(), Same), seq.reps.end());
}

// Rounding goes through the printed text so that comparisons agree with the listing: 0.0625 prints
// as 0.062 with glibc and gives 62, where rounding 62.5 directly would give 63.
int ListedThousandths(float errorRate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(errorRate));
  return static_cast<int>(std::lround(std::strtod(text, nullptr) * 1000.0));
}

int ErrorThousandths(const RepRecord &rep) { return ListedThousandths(rep.errorRate); }

int RoundedShare(std::int64_t part, std::int64_t whole, int scale) {
  // Adding half the divisor rounds in integers: part 1 of whole 8 at scale 100 is (200 + 8) / 16 =
  // 13.
  return static_cast<int>((2 * scale * part + whole) / (2 * whole));
}
