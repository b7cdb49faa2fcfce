// The -o formats: one small writer each over the records of a sequence, and
// the table that names them. A writer only formats what the records hold.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "common/records.h"

// What a file name ending in ".gz" makes of a format's file (standard output
// and other names are written as text): text as for any other name; BGZF; or
// BGZF with the tabix index of its lines, 0-based half-open (BED-like) or
// 1-based inclusive (GFF-like).
enum class GzipForm { Text, Bgzf, BedIndexed, GffIndexed };

struct OutputFormat {
  const char *name;                                     // as given after -o
  void (*head)(FILE *out);                              // start of the file, or null
  void (*sequence)(FILE *out, const SequenceRecords &seq);  // one sequence, in input order
  void (*tail)(FILE *out);                              // end of the file, or null
  // The file cannot hold two sequences of one name (its records are kept
  // sorted by sequence, or it declares each sequence once).
  bool uniqueNames = false;
  GzipForm gzip = GzipForm::Text;
  bool letters = false;  // the writer needs the letters of the sequence (text, nameLine)
};

extern const OutputFormat kOutputFormats[];
extern const size_t kOutputFormatCount;
// The format called `name`, or null.
const OutputFormat *FindOutputFormat(const char *name, size_t length);
// The names of the formats, comma-separated, for messages.
const char *OutputFormatNames();

void WriteBedSequence(FILE *out, const SequenceRecords &seq);
void WriteGff3Head(FILE *out);
void WriteGff3Sequence(FILE *out, const SequenceRecords &seq);
void WriteSimpleRepeatSequence(FILE *out, const SequenceRecords &seq);
void WriteSoftMaskSequence(FILE *out, const SequenceRecords &seq);
void WriteHardMaskSequence(FILE *out, const SequenceRecords &seq);

// `unit` in at most `room` characters: a longer unit keeps what fits
// before "_len<period>" (at least one letter), unless that would not
// shorten it.
std::string CutUnit(const std::string &unit, int period, size_t room);
// A repetition with insertions and deletions (-indels) carries its
// alignment to the unit repeated: alignScore >= 0. The others do not.
inline bool HasAlignment(const RepRecord &rep) { return rep.alignScore >= 0; }
// The shares of the alignment's columns (matches, mismatches, insertions and
// deletions), in percent rounded halves up, as the listing gives them:
// round(100 × matches / columns) and round(100 × (insertions + deletions) /
// columns); 0 for a record without columns.
int MatchPercent(const RepRecord &rep);
int IndelPercent(const RepRecord &rep);
// (insertions + deletions) / columns; 0 for a record without columns.
double IndelRate(const RepRecord &rep);

// `text` as a GFF3 attribute value: controls, DEL, '%' and the separators
// ';', '=', '&' and ',' percent-encoded.
std::string AttributeText(const std::string &text);
