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
//  - with a resolution of 1 or more, the carried periods of the run assembly
//    (TransRep): the run assembly of each error level takes the periods the
//    previous assembly left, that of level 1 those of the last level of the
//    previous window. That is the only thing a window's search takes from
//    the window before it. So the line is drawn at the run assembly: the
//    recoding, the exact search, both factorizations and the searches of all
//    error levels (global factors, block scan, head searches, copies, lists
//    by period) read only the window's own letters and run in parallel;
//    what starts at the first run assembly (for each level in order: the
//    assembly, the period check, the scores, the merge into allReps; then
//    the listing) runs in window order within a stretch: a window waits for
//    the previous window of its stretch to hand over its carried periods
//    (RunErrorLevels searches every level first, then waits, then assembles
//    the levels in order, its output put back in the one-thread order).
//    Windows of other stretches and records carry nothing and never wait.
//
// Inside one window. The run's -t threads are one budget (common/parallel.h):
// a worker holds one thread of it while it runs a job, and a window's
// parallel steps borrow the threads no job holds, none while every worker
// is busy. So the threads spread over windows first, and a window that runs
// alone (one long stretch, a record that is one window, the last windows of
// a run) gets the rest. The steps that use them:
//  - the factorizations (both forms) of a window of a million letters or
//    more, with three helpers or more: from its suffix array
//    (factorization/suffix_factors.h), the same factors and copies as the
//    trie pass, which a window without helpers takes;
//  - the mapping in of the lists by end position;
//  - the moves of a long window's runs from the lists by end to the lists by
//    start, and from those to the lists by period (exact/sorting.h,
//    approximate/second_type.h): ranges of the lists walked on the helpers,
//    the runs chained (or built in front) per target in the one-thread
//    order, then joined per target list;
//  - the boundary searches of a window of a million letters or more, run
//    without diagnostics: the exact search at the factor boundaries and the
//    block scan of each error level (common/range_search.h). Their units
//    (boundaries, global factors) are cut into ranges; helpers search
//    ranges ahead of the window's thread, each capturing the records its
//    search makes, and the window's thread walks the ranges in order,
//    replaying each captured range through the record function (the list
//    checks, the records' pool and a failure for want of records fall where
//    one thread has them) and searching itself each range no helper
//    searched quietly. The searches at the window start and end run on the
//    window's thread, before and after the ranges.
//  - in each error level of a window of 131072 letters or more, three loops
//    computed ahead (common/ahead.h): the period check's best periods, per
//    piece of first letters (report/first_letters_ahead.h, which also counts
//    the listing's scores ahead); the score check's mismatch counts and verdicts,
//    per piece of each period's list; and, in the last window of a stretch
//    without carried periods, the run assembly's trimmed starts and ends,
//    per piece of each period's list (a repetition starts a run or is
//    absorbed by the end of the one before it, so a list can be taken from
//    any of its repetitions). The lists are cut, where a helper may be free,
//    as they are built (every 8192 repetitions of a period, or of each range
//    of starts when the sort by period runs on helpers, and by the period
//    check). Helpers compute each piece from the
//    lists and letters as they stand, which the window's thread does not
//    change before it reaches that piece; the window's thread walks the
//    pieces in the one-thread order, takes each result and only then changes
//    the lists (files runs, releases records, writes -filter lines), or
//    does a piece itself where no helper computed it quietly.
//  - the copying of runs into the s-factors (exact/factor_copies.h; the
//    approximate search's from a million letters on, the exact search's
//    from two million): helpers take batches of factors in order and note
//    the copies of each factor whose earlier occurrence lies in factors
//    already copied; the window's thread goes through the factors in
//    order, making the noted records (or copying a factor itself) as one
//    thread does, and tells the helpers how far the lists are final.
// Nothing of a step's result depends on the threads it got, its helpers
// write nothing, and a step that cannot have its memory is taken by the
// window's own thread on its one-thread path; the order of everything the
// window records is the one-thread order.
#pragma once

#include <functional>

//
// How a run with several threads ends. The writer, the workers and the
// reading thread are never joined: they live until the process ends. Every
// end goes through EndRun (common/fatal.h): in a job or on the reading
// thread, EndRun writes the closing form into the job's output and ends the
// job (EndBufferedJob throws JobEnd); the writer, on reaching the first
// piece that ends the run, calls FinishRun, which closes every output and
// ends the process at once past the other threads. Jobs after that piece
// are never emitted (a worker that waits for their carried periods is let
// go with JobCancelled). All that a run with several threads opens (the
// threads' streams) is opened before its first thread starts, so a failure
// there still ends the run as on one thread.
//
// The writer also ends runs: in the steps it runs for the reader (the -o
// outputs of a finished sequence, which may refuse its name). The closing
// form of such an end depends on where the report stands at that point of
// the output, which is the reader's state when it queued the step, not the
// writer's own: each piece and each step carries that place (reportPlace,
// repetitionsOpen), and the writer takes it on before it emits the piece
// or runs the step, so that its ends close the report as one thread does.
//
// Memory that cannot be had where no step checks for it (std::bad_alloc from
// a container) ends the run the same way: each thread catches it where its
// work starts (the reader in RunJobs, a worker around its job, the writer
// around each piece, and the search of each level, whose output is held)
// and ends through EndRunNoMemory at its own place in the report. The
// hand-over of a window to the workers makes all it needs before it changes
// anything shared, so that it fails whole. A job's output never throws (its
// streams are written from the C library): a write that finds no memory
// ends what the piece takes, and the writer ends the run with the memory
// status where that piece lost its bytes.
#pragma once

#include <functional>

struct SequenceRecords;

// Registers what the end of a run does beyond the report's closing form
// (common/fatal.h): the end of a job, the progress line, the -o outputs.
// Called by start-up before anything can end the run.
void RegisterRunEnd();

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
// own), and rewrites its letters as the window's recoding will. The worker
// installs the job as the window's WindowHandover (common/handover.h).
void QueueWindow(char *window, int length, int last);

// Hands the records of a sequence that has ended to the writer, which adds
// the repetitions its jobs listed and writes them to the -o outputs.
void QueueSequenceForWriter(SequenceRecords seq);

// A step that the writer runs at this point of the output, in order.
void QueueForWriter(std::function<void()> step);

// The end-of-job hook of EndRun: in a job or on the reading thread of a run
// with several threads, the closing form of EndRun has been written; ends
// the job with `code` (throws JobEnd). Returns on any other thread.
void EndBufferedJob(int code);
