// The input of a run cut into windows: a sequence from the command line, a
// plain sequence file, or the records of a FASTA file.
#pragma once

#include <cstdio>

// With -gaps, each stretch between gaps is cut into windows as a whole
// sequence would be; positions stay those of the sequence.

// Processes the sequence given after -s.
void ProcessSeqFromCommandLine(const char *sequence);
// Processes the next sequence of `file` (the whole plain file, or one FASTA
// record whose name line has been read); returns EOF, or '>' (consumed) when
// another record follows.
int ProcessSeqFromFile(FILE *file);
// Reads a FASTA name line (its '>' consumed) and reports the name; returns the
// character that ended the line: '\n' or EOF.
int ReadSeqName(FILE *file);
// The next character of `file` that is not a line feed, or EOF.
int RetrieveChar(FILE *file);

// The record loop of a FASTA file whose first '>' has been read.
void ProcessFastaRecords(FILE *file);
// The next raw byte of `file`, or EOF; a read error ends the run.
int RetrieveByte(FILE *file);
// The path of the input file, for the messages on read errors.
void SetInputFile(const char *path);

// Searches one framed window: the exact search at resolution 0, the
// approximate search otherwise.
void SearchWindow(char *window, int length);
