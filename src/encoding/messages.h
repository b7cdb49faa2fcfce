// The messages about the letters of the input: each names the sequence
// (sequenceLabel, common/failure.h) and says what to do.
#pragma once

// The byte at `rest` is no letter: writes the bad-letter message with
// WriteFailure. `rest` holds the letters of the window from that byte up to
// the zero after them; `position` is the byte's 1-based position in the
// sequence.
void WriteBadLetter(const char *rest, int position);

// The window of the letters [first, last] (1-based) holds more than 5 % N's:
// writes the message to Err().
void WriteTooManyN(int first, int last);

// A FASTA file whose first byte `c` (EOF: none) is not '>': writes the
// message to Err().
void WriteNotFasta(int c);
