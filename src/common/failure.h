// Failure messages that a user sees however the streams are redirected, and
// the pieces such messages are made of: bytes shown so that a control byte
// cannot hide, and the name of the sequence being read.
#pragma once

#include <string>
#include <string_view>

// Writes a failure message (a printf format and its arguments) to Out(), the
// stream the stage writes its messages to, and also to Err() when standard
// output is neither a terminal nor the file that standard error writes to:
// a run whose standard output is redirected still says why it failed. In a
// job of a run with several threads both go to the job's buffers, which the
// writer replays in order, so the copy comes at the place it has on one
// thread.
[[gnu::format(printf, 1, 2)]] void WriteFailure(const char *format, ...);

// The line that follows a message on an argument that seems to be misplaced.
inline constexpr char kSequenceFileLast[] =
    "       The sequence file must be the last argument, after the options.\n";

// Whether WriteFailure copies its messages to standard error.
bool FailuresCopiedToErr();
// Set for a run inside another program, whose standard output is discarded
// and whose standard error is kept as the run's message: every failure is
// copied to standard error, wherever the process's streams go. Per run.
extern bool failuresAlwaysCopied;

// `bytes` as a message shows them: a printable ASCII character as it is, a
// tab, carriage return, line feed or zero byte as \t, \r, \n or \0, and any
// other byte as \xHH.
std::string ShownBytes(std::string_view bytes);

// What the messages about the letters of a window call its sequence. The
// reader sets it for each sequence; a run with several threads hands it to
// the thread that searches the window (common/window.h).
struct SequenceLabel {
  enum Kind : unsigned char { CommandLine, PlainFile, FastaRecord };
  Kind kind = CommandLine;
  std::string name;  // the FASTA record's name, or the path of the plain file
  int record = 0;    // a FASTA record's number, from 1

  // "the -s sequence", "file 'x.txt'", "sequence 'chr1'" ("record 3" for a
  // record without a name).
  std::string Text() const;
};
extern thread_local SequenceLabel sequenceLabel;
