#include "common/xml_text.h"

#include <cstdio>

#include "common/params.h"

namespace {

// U+FFFD, written in XML text in place of bytes that are no character there.
const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

int XmlCharLength(const unsigned char *s) {
  const unsigned char lead = s[0];
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : -1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // beyond are the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // shorter forms are overlong
    if (lead == 0xF4) high = 0x8F;  // beyond is past U+10FFFF
  } else {
    return -1;  // a continuation byte, an overlong lead or no UTF-8 byte at all
  }
  for (int n = 1; n < length; ++n) {
    // The terminating zero is below every continuation byte.
    if (s[n] < low || s[n] > high) return -n;
    low = 0x80;
    high = 0xBF;
  }
  // U+FFFE and U+FFFF are no characters of XML.
  if (lead == 0xEF && s[1] == 0xBF && s[2] >= 0xBE) return -3;
  return length;
}

void WriteXmlText(const char *text) {
  const unsigned char *c = reinterpret_cast<const unsigned char *>(text);
  while (*c != '\0') {
    int length = 1;
    switch (*c) {
      case '&': std::fputs("&amp;", output_file); break;
      case '<': std::fputs("&lt;", output_file); break;
      case '>': std::fputs("&gt;", output_file); break;
      default:
        length = XmlCharLength(c);
        if (length > 0) {
          std::fwrite(c, 1, static_cast<size_t>(length), output_file);
        } else {
          std::fputs(kReplacement, output_file);
          length = -length;
        }
    }
    c += length;
  }
}
