// The input of a run cut into windows: a sequence from the command line, a
// plain sequence file, or the records of a FASTA file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// With -gaps, each stretch between gaps is cut into windows as a whole
// sequence would be; positions stay those of the sequence.

// Processes the sequence given after -s.
void ProcessSeqFromCommandLine(const char *sequence);
// Processes the next sequence of `file` (the whole plain file, or one FASTA
// record whose name line has been read); returns EOF, or '>' (consumed) when
// another record follows. `lettersLeftOut`: letters of the record before the
// first one `file` delivers (a -region range fetched by its index).
int ProcessSeqFromFile(FILE *file, std::int64_t lettersLeftOut = 0);
// Reads a FASTA name line (its '>' consumed) and reports the name; returns the
// character that ended the line: '\n' (also for a carriage return and line
// feed) or EOF.
int ReadSeqName(FILE *file);
// The next character of `file` that is no line end (a line feed, or a
// carriage return before one), or EOF.
int RetrieveChar(FILE *file);

// The record loop of a FASTA file whose first '>' has been read.
void ProcessFastaRecords(FILE *file);
// The next raw byte of `file`, or EOF; a read error ends the run.
int RetrieveByte(FILE *file);
// The path of the input file, for the messages on read errors and on the
// letters of a plain file.
void SetInputFile(const char *path);

// The per-window steps on the framed window `window` of `length` letters,
// whose surrounding bytes are already zero and whose nextLetterCheck is set:
// the header, the search, the count and the end of the window element.
void SearchFramedWindow(char *window, int length, int last);
// Searches one framed window: the exact search at resolution 0, the
// approximate search otherwise.
void SearchWindow(char *window, int length);

// Ends a FASTA record: its repetitions go to every -o output (through the
// writer in a run with several threads).
void FinishSequence();
// Ends the sequence of a plain file or of -s under `name`; `letters`
// negative: the letters counted while reading.
void FinishSequence(const std::string &name, std::int64_t letters = -1);
