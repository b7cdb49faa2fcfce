/*
 * Builds failure messages and sends them to one stream or two, decided afresh for each message
 * from the process's descriptors, not from Out() or Err(). SequenceLabel::Text passes names
 * through ShownBytes, so its result can be a message's argument.
 */
#include "common/failure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "common/streams.h"

thread_local SequenceLabel sequenceLabel;
bool failuresAlwaysCopied = false;

bool FailuresCopiedToErr() {
  if (failuresAlwaysCopied) return true;
  if (isatty(STDOUT_FILENO)) return false;
  struct stat out, err;
  // Both on one file (2>&1, or standard output sent to standard error for an
  // -o output): the message is there already.
  if (fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
      out.st_dev == err.st_dev && out.st_ino == err.st_ino)
    return false;
  // Also reached when either fstat fails: the message may then appear twice, but is not missed.
  return true;
}

void WriteFailure(const char *format, ...) {
  std::va_list args;
  va_start(args, format);
  // The first vfprintf uses up args, so the second needs a copy taken before it.
  std::va_list copy;
  va_copy(copy, args);
  std::vfprintf(Out(), format, args);
  if (FailuresCopiedToErr()) std::vfprintf(Err(), format, copy);
  va_end(copy);
  va_end(args);
}

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    // Unsigned, since where char is signed a byte such as 0xe9 would be negative and print as
    // \xffffffe9.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\t': shown += "\\t"; break;
      case '\r': shown += "\\r"; break;
      case '\n': shown += "\\n"; break;
      case '\0': shown += "\\0"; break;
      default:
        if (byte >= ' ' && byte < 0x7f) {
          shown += c;
        } else {
          // Backslash, x, two digits and the terminating zero.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          shown += hex;
        }
    }
  }
  return shown;
}

std::string SequenceLabel::Text() const {
  switch (kind) {
    case CommandLine: return "the -s sequence";
    case PlainFile: return name == "-" ? "standard input" : "file '" + ShownBytes(name) + "'";
    case FastaRecord: break;
  }
  if (name.empty()) return "record " + std::to_string(record);
  return "sequence '" + ShownBytes(name) + "'";
}
