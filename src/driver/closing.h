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
extern constinit thread_local int repetitionsOpen;

// A run inside another program (the fuzz target) does not end the process:
// with embeddedRun set, EndRun throws RunEnded once the outputs are closed.
struct RunEnded {
  int code;
};
extern bool embeddedRun;

// Writes the closing form `closing` with `code` into the XML report (when one
// is open), checks that every output was written, and ends the program. In a
// job of a run with several threads the closing form goes to the job's output
// and the job ends; the writer ends the program when it reaches that job.
[[noreturn]] void EndRun(int code, Closing closing);
// The end of EndRun: checks that every output was written, closes the
// outputs and ends the program with `code`.
[[noreturn]] void FinishRun(int code);

// Writes a text taken from the input into the XML report: &, < and > escaped,
// and every byte sequence that is not a character of XML 1.0 in well-formed
// UTF-8 (control bytes other than tab, line feed and carriage return, broken
// or overlong sequences, surrogates, U+FFFE, U+FFFF) as one U+FFFD each.
void WriteXmlText(const char *text);

// The length of the XML character in well-formed UTF-8 that starts the
// zero-terminated `s`; otherwise minus the number of bytes that one
// replacement stands for: the longest start of a well-formed sequence, at
// least one byte.
int XmlCharLength(const unsigned char *s);
