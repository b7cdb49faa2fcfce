// The one way a run ends, from any stage: the XML closing form of the
// failure (when a report is open), the line on standard output that names
// the report, the check that every output was written, and the status.
//
// The layers above the search register what the end of a run must also do
// (RunEndHooks): the driver ends the job of a worker thread and stops the
// progress line, the outputs close or remove their files. Nothing here knows
// about threads or output formats.
#pragma once

#include <cstdio>
#include <new>

enum class Closing {
  None,     // the report, if open, ends where it stands
  Head,     // the results element is not open yet
  Results,  // results open, no window open (an open repetitions element is closed)
  Window,   // inside a window element
};

// Set while a FASTA record's repetitions element is open in the XML report
// (per thread: each job writes its own part of the report).
extern constinit thread_local int repetitionsOpen;
// Where this thread's part of the XML report stands, set as the head, the
// results element and each window element are written: the closing form of
// an end that cannot know its place (memory that could not be had). Per
// thread, as repetitionsOpen; the writer of a run with several threads takes
// both from the point of the output it is writing.
extern constinit thread_local Closing reportPlace;

// Both of them as one value: where a thread's part of the report stands, as
// it is handed to the writer with each piece of output and step.
struct ReportPosition {
  Closing place;     // reportPlace
  int repetitions;   // repetitionsOpen
};
inline ReportPosition CurrentReportPosition() { return {reportPlace, repetitionsOpen}; }
inline void SetReportPosition(const ReportPosition &at) {
  reportPlace = at.place;
  repetitionsOpen = at.repetitions;
}

// A run inside another program (the fuzz target, the tests) does not end the
// process: with embeddedRun set, FinishRun throws RunEnded once the outputs
// are closed. Set once, before a run starts.
struct RunEnded {
  int code;
};
extern bool embeddedRun;

// How EndRun ends a job of a run with several threads: the job's output,
// closing form included, is complete, and the writer ends the run with
// `code` when it reaches the job.
struct JobEnd {
  int code;
};

// What the end of a run does besides the report's closing form. Registered
// by start-up before the run begins; a null hook is skipped.
struct RunEndHooks {
  // In a job (or on the reading thread) of a run with several threads: ends
  // the job with `code` (throws JobEnd); returns otherwise.
  void (*endJob)(int code) = nullptr;
  // Before the streams are checked: erases the progress line.
  void (*beforeClose)() = nullptr;
  // Closes the -o outputs: renamed into place when `keep`, removed
  // otherwise. True when a kept output could not be written.
  bool (*closeOutputs)(bool keep) = nullptr;
  // Whether threads have been started: the process then ends at once, past
  // them, when the run is finished.
  bool (*threadsStarted)() = nullptr;
};
void SetRunEndHooks(const RunEndHooks &hooks);

// Writes the closing form `closing` with `code` into the XML report (when one
// is open), checks that every output was written, and ends the program. In a
// job of a run with several threads the closing form goes to the job's output
// and the job ends; the writer ends the program when it reaches that job.
[[noreturn]] void EndRun(int code, Closing closing);
// The end of EndRun: checks that every output was written, closes the
// outputs and ends the program with `code`.
[[noreturn]] void FinishRun(int code);

// Memory that could not be had where no step checks for it (std::bad_alloc
// from a container, a string, the buffered output of a job): writes the one
// message of that failure, kNoMemoryMessage, to this thread's standard error
// and ends the run with status::kNoMemory at reportPlace.
extern const char kNoMemoryMessage[];
[[noreturn]] void EndRunNoMemory();
// Runs `step`; memory that it could not have ends the run (EndRunNoMemory).
// Used where a thread starts its work and at the top of the program, so
// that no allocation of theirs ends the process past the fatal path.
template <class Step>
void EndingOnNoMemory(Step &&step) {
  try {
    step();
  } catch (const std::bad_alloc &) {
    EndRunNoMemory();
  }
}

// An allocation for a window's repetitions failed: writes the one message
// of that failure to `stream` (standard output or standard error, as the
// stage reports it) and ends the run with `code` and `closing`.
[[noreturn]] void EndRunNoMemoryForRepetitions(FILE *stream, int code, Closing closing);
