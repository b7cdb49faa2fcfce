#include "encoding/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "common/streams.h"

namespace {

// How far past a bad letter the message looks for signs of a protein.
constexpr int kLookAhead = 200;

// Letters of the amino acid alphabet that no nucleotide code uses.
bool ProteinOnly(char c) { return c != '\0' && std::strchr("EFIJLOPQZefijlopqz*", c) != nullptr; }

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A bad letter followed by letters of which one in ten or more (two at
// least) only proteins use; a stray letter in DNA is not taken for one.
bool LooksLikeProtein(const char *rest) {
  if (!Letter(rest[0]) && rest[0] != '*') return false;
  int letters = 0;
  int protein = 0;
  for (int k = 0; k < kLookAhead && rest[k] != '\0'; ++k) {
    letters += Letter(rest[k]) || rest[k] == '*';
    protein += ProteinOnly(rest[k]);
  }
  return protein >= 2 && 10 * protein >= letters;
}

// The likely cause of a bad letter and what to do about it.
const char *BadLetterHint(const char *rest, int position) {
  const bool fileStart = position == 1 && sequenceLabel.kind == SequenceLabel::PlainFile;
  if (fileStart && rest[0] == '>') return "FASTA input? Use -fasta.";
  if (fileStart && rest[0] == '@') return "FASTQ input? Convert it to FASTA and use -fasta.";
  if (rest[0] == '\r') return "A carriage return is read only before a line feed (CR LF).";
  if (LooksLikeProtein(rest)) return "Protein input? Only DNA is searched (A, C, G, T and N).";
  return "Only the letters A, C, G, T and N are read, in either case.";
}

// One byte as the messages show it; a blank is quoted.
std::string Symbol(char c) { return c == ' ' ? "' '" : ShownBytes(std::string(1, c)); }

}  // namespace

void WriteBadLetter(const char *rest, int position) {
  std::string symbol = Symbol(rest[0]);
  WriteFailure("Error: input sequence has incorrect symbol %s at position %d of %s\n       %s\n",
               symbol.c_str(), position, sequenceLabel.Text().c_str(),
               BadLetterHint(rest, position));
}

void WriteTooManyN(int first, int last) {
  std::fprintf(Err(),
               "Error: Too many N's in the window [%d : %d] of %s (more than 5 %%)\n"
               "       -gaps n searches between runs of n or more N's"
               " (-gaps 1: between any N's).\n",
               first, last, sequenceLabel.Text().c_str());
}

void WriteNotFasta(int c) {
  std::fputs("Error: fasta file must start with '>'\n", Err());
  if (c == EOF)
    std::fputs("       The file is empty.\n", Err());
  else if (c == '@')
    std::fputs("       FASTQ input? Convert it to FASTA.\n", Err());
  else if (c != '\0' && std::strchr("ACGTNacgtn", c) != nullptr)
    std::fputs("       A plain sequence file? Leave out -fasta.\n", Err());
  else
    std::fprintf(Err(), "       Its first byte is %s.\n", Symbol(static_cast<char>(c)).c_str());
}
