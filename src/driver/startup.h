// Start-up and end of a run: the banner, the command line, the checks of the
// run parameters, the head of the XML report, and the hand-over of the input
// to the window drivers.
#pragma once

#include <cstdint>

// Address of the project, shown in the banner.
extern const char kProjectAddress[];

// Writes the banner to standard output.
void logo();

// Input sizes are kept in 32-bit ints: larger sizes are clamped to the
// largest int.
int ClampLength(std::int64_t size);

// The whole program; never returns.
[[noreturn]] void RunProgram(int argc, char **argv);

// A run inside another program may give the -s sequence with its length, so
// that a zero byte in it is a byte to check like any other; negative (the
// default): the sequence ends at its first zero byte, as on a command line.
// Per run: the next run starts without it.
void SetGivenSequenceLength(std::int64_t length);
