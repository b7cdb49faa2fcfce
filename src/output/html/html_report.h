// What the html report keeps of a run: the aggregates it draws, bounded in
// size whatever the number of sequences and repetitions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/records.h"

// Period classes of the summary: 1-6, 7-50, 51-500, above.
constexpr int kPeriodClasses = 4;
int PeriodClass(int period);

// Error rate classes of the coverage by purity: exact (a listed 0.000), up
// to 0.050, up to 0.150, above.
constexpr int kPurityClasses = 4;
int PurityClass(int errorThousandths);

// Sequences that get a map; the others are summed in one row.
constexpr int kMaxMaps = 24;
// Repetitions of a map drawn one mark each; a map with more is binned.
constexpr int kMaxMarks = 1500;
// Position bins of a binned map, and period rows per octave.
constexpr int kMapBins = 600;
constexpr int kRowsPerOctave = 4;
// Rows of the longest repetitions table.
constexpr int kLongest = 20;

// The period row of a binned map: floor(kRowsPerOctave * log2(period)).
int PeriodRow(int period);

struct Coverage {
  std::int64_t searched = 0;    // letters of the searched range
  std::int64_t gapLetters = 0;  // of those, letters in gaps
  std::int64_t reps = 0;        // repetitions listed
  std::int64_t covered = 0;     // letters covered by a repetition (union)
  std::int64_t byClass[kPeriodClasses] = {};  // letters covered per period class (union)
  // Letters covered per error rate class, each letter in the class of the
  // purest repetition that holds it: the classes add up to `covered`.
  std::int64_t byPurity[kPurityClasses] = {};
  void Add(const Coverage &other);
};

struct Mark {
  int start, end;  // 1-based, inclusive
  int period;
  int errorThousandths;
};

struct DensityCell {
  std::int64_t letters = 0;      // letters of repetitions in the cell (a sum)
  std::int64_t errorWeight = 0;  // sum of error thousandths times letters
};

struct SequenceMap {
  std::string name;
  int index;                  // 0-based in input order
  std::int64_t letters;       // of the whole sequence
  std::int64_t first;         // 0-based start of the searched range
  Coverage coverage;
  bool binned = false;
  std::vector<Mark> marks;    // when not binned
  int bins = 0;               // position bins of the range (binned, and gaps)
  std::map<int, DensityCell> cells;  // bin * 256 + period row, when binned
  std::vector<std::int64_t> gapBins;  // gap letters per position bin
  int maxPeriod = 0;
};

struct LongRep {
  std::string sequence;
  int index;  // of the sequence
  RepRecord rep;
};

struct PeriodSum {
  std::int64_t covered = 0;  // letters covered by repetitions of the period (union)
  std::int64_t reps = 0;
};

struct ReportData {
  std::string commandLine;
  std::string input;           // the input file; empty for -s
  int sequences = 0;
  Coverage total;
  Coverage rest;               // the sequences without a map
  int restSequences = 0;
  std::vector<SequenceMap> maps;  // the largest sequences, in input order
  std::map<int, PeriodSum> spectrum;
  std::vector<LongRep> longest;   // longest first
  int maxPeriod = 0;
};

const ReportData &ReportAggregates();
