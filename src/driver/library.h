// The search run inside another program (the Python module): the options of
// the command line, the input given as letters or as a file, and the
// repetitions of each sequence handed to the caller as the sequence ends.
// A run ends with a status and the message the command line would write to
// standard error; it never ends the process, writes to its streams or leaves
// state behind.
//
// The search keeps its state in the process, so runs in it take turns: a
// run with one thread runs on the calling thread, one after the other. A run
// with several threads starts and ends threads of its own and ends through
// the end of a process, so it runs in a child process, which sends the
// repetitions back as it lists them; such runs need no turn.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One listed repetition as the caller gets it.
struct ListedRepeat {
  int start;          // first letter, 0-based
  int end;            // past the last letter
  int period;
  int length;
  double copies;      // the exponent (number of copies) as the bed output lists it
  double errorRate;   // the error rate as listed
  std::string unit;   // the consensus, upper case, whole
  std::string copiesText;  // the copies as listed, separated by single blanks
  int alignScore;     // with insertions and deletions: the alignment's score; -1 otherwise
  int insertions;
  int deletions;
  std::string bedLine;  // the line of the bed output, with its line feed
};

struct ListedSequence {
  std::string name;
  std::vector<ListedRepeat> repeats;  // in the order of the outputs
};

struct EmbeddedInput {
  bool isSequence = false;  // `text` is the letters; otherwise the path of a file
  std::string text;
};

struct EmbeddedEnd {
  int status = 0;
  std::string message;  // what the run wrote to standard error
  // The lines of standard output that start with "Warning", each once, in
  // order (the rest of standard output, the listing, is left out).
  std::string warnings;
  bool stopped = false;  // the receiver stopped the run
};

// Thrown by a receiver to stop the run (the caller wants no more).
struct EmbeddedStop {};

// Takes the repetitions of one sequence; on the thread that runs the search
// (or reads the child's results), in input order.
using ListedReceiver = std::function<void(ListedSequence &&seq)>;

// Stops a run in a child process from another thread at once (the child
// is killed); the run then ends as stopped. A run in this process stops only
// where its receiver throws EmbeddedStop.
class EmbeddedCancel {
 public:
  void Cancel();

 private:
  friend struct EmbeddedChild;
  std::mutex lock_;
  int child_ = 0;  // the child's process id while it runs
  bool cancelled_ = false;
};

// Runs the search with the command line's `options` (without the program's
// name and the input; "-quiet" is added) on `input`. A run with several
// threads (-t or -threads above 1) runs in a child process; so does any run
// with `separate` set.
EmbeddedEnd RunEmbedded(const std::vector<std::string> &options, const EmbeddedInput &input,
                        const ListedReceiver &receiver, bool separate = false,
                        EmbeddedCancel *cancel = nullptr);

// Whether `options` ask for several threads (the last -t or -threads value
// above 1).
bool AsksForThreads(const std::vector<std::string> &options);
