// The html report: one self-contained page (summary tables and inline SVG
// pictures drawn here) over the whole run. Each sequence is reduced to the
// few aggregates the page shows as it ends; the page is written at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/records.h"

// Keeps the command line (its arguments as the page shows them) and the
// input file (null: the sequence of -s) for the page.
void NoteRunForReport(const std::vector<std::string> &arguments, const char *input);

// Forgets what the page collected (for a further run in the same process).
void ResetHtmlReport();

void WriteHtmlSequence(FILE *out, const SequenceRecords &seq);
void WriteHtmlTail(FILE *out);
