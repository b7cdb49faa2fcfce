#include "driver/closing.h"

#include <cstdio>
#include <cstdlib>

#include "common/status.h"
#include "common/streams.h"
#include "driver/jobs.h"
#include "common/params.h"
#include "driver/progress.h"
#include "output/outputs.h"

constinit thread_local int repetitionsOpen = 0;
bool embeddedRun = false;

namespace {

bool StreamFailed(FILE *stream) {
  if (stream == nullptr) return false;
  bool failed = std::fflush(stream) != 0;
  return failed || std::ferror(stream) != 0;
}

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

void EndRun(int code, Closing closing) {
  if (xmloutput && output_file != nullptr && closing != Closing::None) {
    if (closing == Closing::Window) std::fputs("</window>\n", output_file);
    if (closing != Closing::Head && repetitionsOpen) std::fputs("</repetitions>\n", output_file);
    if (closing != Closing::Head) std::fputs("</results>\n", output_file);
    std::fprintf(output_file, "<errorcode>%d</errorcode>\n", code);
    std::fputs("</quarn>\n", output_file);
    if (closing == Closing::Head)
      std::fprintf(Out(), "error %d is registered in xml file %s\n", code, output_file_name);
    else
      std::fprintf(Out(), "results in xml format are written in file %s\n", output_file_name);
  }
  if (WritesBuffered()) EndJob(code);
  FinishRun(code);
}

void FinishRun(int code) {
  ProgressEnd();
  bool failed = StreamFailed(stdout);
  if (output_file != nullptr) {
    failed = StreamFailed(output_file) || failed;
    failed = std::fclose(output_file) != 0 || failed;
    output_file = nullptr;
  }
  if (junkfile != nullptr) {
    failed = StreamFailed(junkfile) || failed;
    failed = std::fclose(junkfile) != 0 || failed;
    junkfile = nullptr;
  }
  failed = CloseOutputs(code == 0 && !failed) || failed;
  if (failed) {
    std::fputs("Error: the output could not be written completely\n", Err());
    if (code == 0) code = status::kWriteFailed;
  }
  if (ThreadsStarted()) {
    // The other threads are left as they are: nothing of theirs is written.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  if (embeddedRun) throw RunEnded{code};
  std::exit(code);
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
