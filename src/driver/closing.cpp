#include "driver/closing.h"

#include <cstdio>
#include <cstdlib>

#include "driver/params.h"
#include "output/outputs.h"

int repetitionsOpen = 0;

namespace {

// Status of a run whose results could not all be written.
constexpr int kWriteFailed = 74;

bool StreamFailed(FILE *stream) {
  if (stream == nullptr) return false;
  bool failed = std::fflush(stream) != 0;
  return failed || std::ferror(stream) != 0;
}

}  // namespace

void EndRun(int code, Closing closing) {
  if (xmloutput && output_file != nullptr && closing != Closing::None) {
    if (closing == Closing::Window) std::fputs("</window>\n", output_file);
    if (closing != Closing::Head && repetitionsOpen) std::fputs("</repetitions>\n", output_file);
    if (closing != Closing::Head) std::fputs("</results>\n", output_file);
    std::fprintf(output_file, "<errorcode>%d</errorcode>\n", code);
    std::fputs("</quarn>\n", output_file);
    if (closing == Closing::Head)
      std::printf("error %d is registered in xml file %s\n", code, output_file_name);
    else
      std::printf("results in xml format are written in file %s\n", output_file_name);
  }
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
    std::fputs("Error: the output could not be written completely\n", stderr);
    if (code == 0) code = kWriteFailed;
  }
  std::exit(code);
}

void WriteXmlText(const char *text) {
  for (const char *c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '&': std::fputs("&amp;", output_file); break;
      case '<': std::fputs("&lt;", output_file); break;
      case '>': std::fputs("&gt;", output_file); break;
      default: std::fputc(*c, output_file);
    }
  }
}
