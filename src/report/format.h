// The two forms in which results leave the program: the text table on
// standard output and the XML report.
#pragma once

// Writes one repetition (positions 1-based in the window, end inclusive) and
// counts it in nrRep.
void print_score(int start, int end, int length, int period, float score);
// Writes the window's count and the beyond-the-window warning.
void printNbOfReps();
