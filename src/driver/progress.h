// The progress line: while standard error is a terminal, one line there that
// overwrites itself with the records and letters done and the time taken,
// erased before anything else is written to the terminal and at the end.
// Nothing of it is written when standard error is not a terminal.
#pragma once

#include <cstdint>

#include "common/params.h"  // quiet (-quiet): no progress line


// Starts the line for an input of `total` bytes (letters for -s), when
// standard error is a terminal and -quiet was not given.
void ProgressStart(std::int64_t total);
// A new FASTA record begins.
void ProgressRecord();
// The letters of the current sequence up to `end` have been handed to a
// window.
void ProgressLetters(std::int64_t end);
// Erases the line for good.
void ProgressEnd();
