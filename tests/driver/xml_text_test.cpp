// Input text written into the XML report: every byte sequence comes out as
// characters of XML 1.0 in well-formed UTF-8, one U+FFFD for each maximal
// broken piece, and everything that already is such a character unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/fatal.h"
#include "common/xml_text.h"
#include "common/params.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

std::string WrittenAsXml(const std::string &text) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *memory = open_memstream(&buffer, &size);
  FILE *saved = output_file;
  output_file = memory;
  WriteXmlText(text.c_str());
  output_file = saved;
  std::fclose(memory);
  std::string written(buffer, size);
  std::free(buffer);
  return written;
}

struct TextCase {
  const char *name;
  std::string text;
  std::string xml;
};

const TextCase kCases[] = {
    {"MarkupEscaped", "a&b<c>d", "a&amp;b&lt;c&gt;d"},
    {"TabLineFeedCarriageReturnKept", "a\tb\nc\rd", "a\tb\nc\rd"},
    {"ControlBytesReplaced", "A\x01" "C\x1F" "G\x7F", "A" + R + "C" + R + "G\x7F"},
    {"WellFormedCharactersKept",
     "\xC3\xA9 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",
     "\xC3\xA9 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF"},
    {"LoneContinuationAndInvalidBytes", "\x82" "a\xFF\xFE", R + "a" + R + R},
    // An overlong form starts no well-formed sequence beyond its lead byte.
    {"OverlongForms", "\xC0\xAF|\xE0\x80\xAF|\xF0\x80\x80\xAF", R + R + "|" + R + R + R + "|" + R + R + R + R},
    {"Surrogate", "\xED\xA0\x80", R + R + R},
    {"BeyondLastCodePoint", "\xF4\x90\x80\x80|\xF5\x80", R + R + R + R + "|" + R + R},
    {"NonCharactersOfXml", "\xEF\xBF\xBE\xEF\xBF\xBF", R + R},
    // A sequence cut short is one replacement, whatever follows it.
    {"TruncatedSequences", "\xE2\x82|\xF0\x9D\x84|\xC3\xC3\xA9|\xE2\x82", R + "|" + R + "|" + R + "\xC3\xA9|" + R},
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class XmlText : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmlText, WritesOnlyCharactersOfXml) {
  EXPECT_EQ(WrittenAsXml(GetParam().text), GetParam().xml);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlText, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
