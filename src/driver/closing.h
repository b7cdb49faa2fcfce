// The one way a run ends: the XML closing form of the failure (when a report
// is open), the line on standard output that names the report, and the status.
#pragma once

enum class Closing {
  None,     // the report, if open, ends where it stands
  Head,     // the results element is not open yet
  Results,  // results open, no window open (an open repetitions element is closed)
  Window,   // inside a window element
};

// Set while a FASTA record's repetitions element is open in the XML report.
extern int repetitionsOpen;

// Writes the closing form `closing` with `code` into the XML report (when one
// is open), checks that every output was written, and ends the program.
[[noreturn]] void EndRun(int code, Closing closing);

// Escapes &, < and > of a text taken from the input, for the XML report.
void WriteXmlText(const char *text);
