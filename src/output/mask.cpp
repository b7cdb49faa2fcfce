// Masked FASTA: the sequence's letters, all of them (also those outside
// -from/-to), in lines of 60, with the letters of every repetition the other
// formats list either in lower case and all other letters in upper case
// (softmask), or replaced by N and all other letters as read (hardmask).
// The name line is the one read with the sequence's name, as the formats
// give it, at its start: the first word of a FASTA name line, the rest of
// the line kept after it; a plain file's record carries its name alone.
#include <algorithm>
#include <cctype>
#include <string>

#include "output/formats.h"

namespace {

constexpr size_t kLineLetters = 60;

// What follows the first word of `line` (leading blanks skipped, as the
// name is taken).
std::string Description(const std::string &line) {
  const char *blanks = " \t\r";
  size_t word = line.find_first_not_of(blanks);
  if (word == std::string::npos) return "";
  size_t after = line.find_first_of(blanks, word);
  return after == std::string::npos ? "" : line.substr(after);
}

void WriteMasked(FILE *out, const SequenceRecords &seq, bool hard) {
  std::string letters = seq.text;
  if (!hard)
    for (char &c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The repetitions are sorted by start: each masks what the earlier ones
  // have not.
  size_t masked = 0;
  for (const RepRecord &rep : seq.reps) {
    size_t end = std::min(static_cast<size_t>(rep.end), letters.size());
    for (size_t i = std::max(masked, static_cast<size_t>(rep.start - 1)); i < end; ++i)
      letters[i] = hard ? 'N' : static_cast<char>(std::tolower(static_cast<unsigned char>(letters[i])));
    masked = std::max(masked, end);
  }
  std::fprintf(out, ">%s%s\n", seq.name.c_str(), Description(seq.nameLine).c_str());
  for (size_t at = 0; at < letters.size(); at += kLineLetters) {
    std::fwrite(letters.data() + at, 1, std::min(kLineLetters, letters.size() - at), out);
    std::fputc('\n', out);
  }
}

}  // namespace

void WriteSoftMaskSequence(FILE *out, const SequenceRecords &seq) { WriteMasked(out, seq, false); }

void WriteHardMaskSequence(FILE *out, const SequenceRecords &seq) { WriteMasked(out, seq, true); }
