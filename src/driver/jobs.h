// A run with several threads. The thread that reads the input cuts it into
// jobs, one per window, and hands them to the workers; every write of a job
// (and of the reader between jobs) goes to a piece of output kept in input
// order, and one writer emits the pieces in that order, so that the run writes
// exactly what a run with one thread writes, byte for byte and stream by
// stream, errors included.
//
// What one window hands the next, and so what the jobs of a stretch share:
//  - the letters of the overlap, rewritten by the recoding of the earlier
//    window (its case, the ambiguous bases it drew). The reader rewrites them
//    itself as the recoding will (RecodeLetters), before the next window is
//    cut, so each job gets the letters its window has in a one-thread run;
//  - the position of the draws: each job starts from the state the draws
//    have at its first draw in a one-thread run, found by the same pass;
//  - with a resolution of 1 or more, the carried periods of the run assembly.
//    Everything of a window up to its first run assembly reads only its own
//    letters: the recoding, the exact search, both factorizations and the
//    whole search of the first error level. That runs in parallel. The first
//    run assembly takes the periods the previous window left, so from there
//    to the end of the window (the assembly, checks, scores and merges of
//    each level, the searches of the levels above the first, whose run
//    assemblies pass the periods on from level to level, and the listing) a
//    window waits for the previous window of its stretch to be done, and the
//    windows of a stretch go through that part in order, on whichever worker
//    holds them. Windows of other stretches and records carry nothing and
//    never wait.
#pragma once

#include <functional>

// Threads of the run; 1 runs everything on the calling thread, as written.
// Otherwise starts the writer and `threads` workers, runs `input` (which
// reads the input and ends in EndRun) with its output buffered in order, and
// ends the run when the writer has emitted everything up to the first piece
// that ends it. Never returns.
[[noreturn]] void RunJobs(int threads, const std::function<void()> &input);

// Whether the run has started its threads.
bool ThreadsStarted();
// Whether the input is being cut into jobs (on the reading thread).
bool JobsStarted();

// Hands the framed window of `length` letters at `window` to a worker (the
// reading thread's start_pstn, prevLetterCheck and nextLetterCheck are its
// own), and rewrites its letters as the window's recoding will.
void QueueWindow(char *window, int length, int last);

// Inside a job: waits until the previous window of the stretch has left its
// carried periods, and takes them. Does nothing outside a job, and after the
// first call in a job.
void TakeCarriedPeriods();

// Hands the records of a sequence that has ended to the writer, which adds
// the repetitions its jobs listed and writes them to the -o outputs.
struct SequenceRecords;
void QueueSequenceForWriter(SequenceRecords seq);

// A step that the writer runs at this point of the output, in order.
void QueueForWriter(std::function<void()> step);

// Inside a job or on the reading thread of a run with several threads: the
// closing form of EndRun has been written; ends the job with `code`.
bool WritesBuffered();
[[noreturn]] void EndJob(int code);
