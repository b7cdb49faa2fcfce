// The two forms in which results leave the program: the text table on
// standard output and the XML report.
#pragma once

// Writes one repetition (positions 1-based in the window, end inclusive) to
// the listing or the XML report and to the -o outputs, and counts it in
// nrRep; one whose error rate is above -maxerr goes nowhere. With -indels it
// is only noted as a seed of the stage (indels/seeds.h).
void print_score(int start, int end, int length, int period, float score);
// Whether -maxerr lets a repetition of error rate `score` be listed.
bool WithinMaxError(float score);
// The opening of a <repeat> element of the XML report and its first fields,
// start and end 1-based in the sequence.
void WriteXmlRepeatHead(int start, int end, int length, int period, float exponent, float score);
// The head of a window's text listing: the line naming the columns, then
// the separator line.
void WriteListingHead(const char *columns);
// Writes the window's count and the beyond-the-window warning.
void printNbOfReps();
