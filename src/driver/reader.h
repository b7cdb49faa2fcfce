// The sequence file as the window drivers read it. A regular file is read in
// place; standard input ("-") and any other stream (a pipe, a FIFO, a device)
// is first copied whole to an unlinked temporary file, since the run needs the
// size before the first window. Either is decompressed on the fly when it
// starts with the gzip magic bytes; BGZF data (blocked gzip) on the run's
// threads. The text is measured at start, and the stream never delivers more
// than that many bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/fatal.h"

// Opens the sequence file `path` ("-": standard input), sets `length` to the
// number of bytes of its text (decompressed) and returns the stream of that
// text. Ends the run, with the closing form Head, when the file cannot be
// opened, copied or decompressed. Closing the stream writes a warning when
// the file held more than `length` bytes by the time it was read.
FILE *OpenSequenceInput(const char *path, std::int64_t &length);

// When the last read of the stream failed on broken gzip data: writes the
// message and ends the run with `closing`. Returns otherwise.
void EndOnBrokenInput(Closing closing);
