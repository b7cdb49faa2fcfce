// The two forms in which results leave the program: the text table on
// standard output and the XML report.
#pragma once

// Writes one repetition (positions 1-based in the window, end inclusive) to
// the listing or the XML report and to the -o outputs, and counts it in
// nrRep; one whose error rate is above -maxerr goes nowhere.
void print_score(int start, int end, int length, int period, float score);
// Writes the window's count and the beyond-the-window warning.
void printNbOfReps();
