// -region NAME[:FROM-TO]: the records of a FASTA file, and a range of each,
// that a run searches. The input the window drivers read is then a FASTA
// text of those records only, in the order of the file: with an index
// (NAME.fai, and NAME.gzi for bgzip data) beside the file, each range is
// fetched by the index; otherwise the file is read as without -region and
// the records not named are skipped. Either way the reader of the records
// takes each record's range from here (StartRegionRecord).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/fatal.h"

// The option's handler: notes the region `value`; a malformed one, or a
// record named a second time, ends the run.
void AddRegion(const char *value);
// The option's check for the look ahead over the command line: whether
// `value` is a well-formed region.
bool RegionWellFormed(const char *option, const char *value);
// Forgets the regions of an earlier run in the same process.
void ClearRegions();
bool RegionsGiven();

// Ends the run when the regions cannot be searched with the other options:
// without -fasta (`fasta`), with -s (`commandLine`), or with -from or -to
// (`rangeGiven`).
void CheckRegionOptions(bool fasta, bool commandLine, bool rangeGiven);

// Opens the sequence file `path` for the regions and sets `length` to the
// size of its whole text, as OpenSequenceInput gives it. With an index, an
// unknown name or a range beyond its record ends the run here; without one,
// the stream ends with a read error at the point where it learns of it
// (EndOnRegionError).
FILE *OpenRegionInput(const char *path, std::int64_t &length);

// At the start of a record of the region input (its name line read): sets
// -from and -to to the record's range and returns the letters of the record
// before the first one the stream delivers (their count is also where
// sequenceLetters starts). Returns 0 and changes nothing without regions.
std::int64_t StartRegionRecord();
// Before a window of that record is searched: at its first window that
// draws for ambiguous bases, the draws become those a run over the whole
// file has made at the record's FROM (and -draws before it).
void PlaceRegionDraws(const char *window, int length);
// At the end of that record, before it is finished: the record's letters
// count those the stream left out after the range.
void EndRegionRecord();

// When the last read of the region input failed on an unknown name or a
// range beyond its record: writes the message and ends the run with
// `closing`. Returns otherwise.
void EndOnRegionError(Closing closing);
