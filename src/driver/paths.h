// The files a run is asked to write, checked against its input file and
// against one another before any of them is created: an output that is the
// input would destroy the sequence before it is read, and two outputs on one
// file would mix their streams.
#pragma once

#include <string>

// How the option walk takes one argument.
enum class ArgRole {
  Sequence,  // -s: the next argument is the sequence, and the walk ends
  Flag,      // an option without value
  Value,     // an option followed by its value
  Stop,      // the walk ends here with an error (unknown option, refused value)
};

// Tells, without acting on it, what the option walk does with `option`
// followed by `value`; output options note their path with NoteOutputPath.
using ArgProbe = ArgRole (*)(const char *option, const char *value);

// Notes that the stream `slot` writes the file `path` (the option's name for
// the XML report and the filter file); a later path in the same slot takes
// the stream over, the earlier file is only created. False when the file
// cannot be created because its directory does not exist: the walk stops
// there with its own message.
bool NoteOutputPath(const std::string &slot, const char *path);

// Walks argv by the option walk's rules (the last argument is the input
// unless -s comes first; `probe` tells the options), noting output paths up
// to where the walk stops, and ends the run with status::kOutputClash when an
// output is the input file or is written by another stream. Creates nothing.
void CheckOutputPaths(int argc, char **argv, ArgProbe probe);
