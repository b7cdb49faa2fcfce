// The -o outputs: one file per format, each written under a temporary name
// in its directory and renamed into place only when the run succeeds, or
// standard output ("-"), which then carries nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Whether the -o value `value` sends its format to standard output.
bool NamesStandardOutput(const char *value);
// Keeps the real standard output for the -o output "-" and sends whatever
// else the program writes there to standard error; called before the first
// byte is written.
void RouteStandardOutput();
// The standard output the run started with, once routed; null before.
FILE *RoutedStandardOutput();
// Applies -o FORMAT=FILE: checks it and creates the file's temporary twin.
void AddOutput(const char *value);
// Whether an -o output has been added.
bool OutputsGiven();

// Writes the records of one sequence to every -o output (without the
// overlapping ones when -nooverlap asks so).
struct SequenceRecords;
void WriteSequenceRecords(SequenceRecords &seq);
// A program that runs the search in its own process takes the records of
// each sequence as the outputs get them (after -nooverlap), in input order.
// Setting a receiver has the records collected; null: none. Per run, set
// before it starts.
using RecordReceiver = void (*)(const SequenceRecords &seq);
void SetRecordReceiver(RecordReceiver receiver);
// The name of a plain file's sequence: the file's base name up to its first
// extension ("sequence" where that is empty, or for standard input).
std::string FileSequenceName(const char *path);

// Closes the -o outputs: the files are renamed into place when `keep`,
// removed otherwise. True when a kept output could not be written.
bool CloseOutputs(bool keep);
