#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "common/failure.h"
#include "common/params.h"
#include "common/parallel.h"
#include "common/status.h"
#include "common/streams.h"

constinit thread_local int repetitionsOpen = 0;
constinit thread_local Closing reportPlace = Closing::None;
const char kNoMemoryMessage[] = "Error: Not enough memory (a smaller -win or -t needs less)\n";
bool embeddedRun = false;

namespace {

// Registered once by start-up, before any thread runs.
RunEndHooks hooks;

bool StreamFailed(FILE *stream) {
  if (stream == nullptr) return false;
  bool failed = std::fflush(stream) != 0;
  return failed || std::ferror(stream) != 0;
}

}  // namespace

void SetRunEndHooks(const RunEndHooks &registered) { hooks = registered; }

void EndRun(int code, Closing closing) {
  // Work done on a helper ends nothing: the window's thread does it again,
  // and ends the run there.
  AbandonIfHelper();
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
  if (hooks.endJob != nullptr) hooks.endJob(code);
  FinishRun(code);
}

void FinishRun(int code) {
  if (hooks.beforeClose != nullptr) hooks.beforeClose();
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
  if (hooks.closeOutputs != nullptr) {
    try {
      failed = hooks.closeOutputs(code == 0 && !failed) || failed;
    } catch (const std::bad_alloc &) {
      // Finishing a kept output (the page of the html report) needs memory;
      // without it the outputs are removed as at any other failure.
      std::fputs(kNoMemoryMessage, Err());
      hooks.closeOutputs(false);
      code = status::kNoMemory;
    }
  }
  if (failed) {
    std::fputs("Error: the output could not be written completely\n", Err());
    if (code == 0) code = status::kWriteFailed;
  }
  if (hooks.threadsStarted != nullptr && hooks.threadsStarted()) {
    // The other threads are left as they are: nothing of theirs is written.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  if (embeddedRun) throw RunEnded{code};
  std::exit(code);
}

void EndRunNoMemory() {
  std::fputs(kNoMemoryMessage, Err());
  EndRun(status::kNoMemory, reportPlace);
}

void EndRunNoMemoryForRepetitions(FILE *stream, int code, Closing closing) {
  const char message[] = "Not enough memory for saving the repetitions\n";
  if (stream == Out())
    WriteFailure("%s", message);
  else
    std::fputs(message, stream);
  EndRun(code, closing);
}
