#include "output/formats.h"

#include <cstring>

#include "output/html.h"

const OutputFormat kOutputFormats[] = {
    {"bed", nullptr, WriteBedSequence, nullptr},
    {"gff3", WriteGff3Head, WriteGff3Sequence, nullptr},
    {"simplerepeat", nullptr, WriteSimpleRepeatSequence, nullptr},
    {"html", nullptr, WriteHtmlSequence, WriteHtmlTail},
};
const size_t kOutputFormatCount = sizeof kOutputFormats / sizeof kOutputFormats[0];

const OutputFormat *FindOutputFormat(const char *name, size_t length) {
  for (const OutputFormat &format : kOutputFormats)
    if (std::strlen(format.name) == length && std::strncmp(format.name, name, length) == 0)
      return &format;
  return nullptr;
}

const char *OutputFormatNames() { return "bed, gff3, simplerepeat, html"; }
