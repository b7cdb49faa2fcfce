// Threads inside one window. A run with -t n has n threads for its work; a
// window that runs while others wait (the one window of a long stretch, the
// last windows of a run) borrows the idle ones for its parallel steps.
// The threads of the run share one budget: each job a worker runs holds one
// thread of it, and a parallel step takes what is left, none when the other
// jobs hold it all, so that windows side by side are not slowed by threads
// they cannot use. A run with one thread has no budget: its steps run on the
// calling thread, as written.
//
// What a parallel step computes never depends on how many threads it got,
// and its helpers never write a message nor end the run: a step that cannot
// go on (memory it cannot have) says so to the window's thread, which then
// takes the one-thread path of that step.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// Threads of the run (-t n); 1 or less: no helpers. Set by the driver
// before the first job starts.
void SetThreadBudget(int threads);
// A job holds one thread of the budget while it runs.
void HoldJobThread();
void ReleaseJobThread();
// Helpers a step may start now, at most `wanted` (and at most the machine's
// threads less one); they are the caller's until GiveBackHelpers.
int TakeHelpers(int wanted);
void GiveBackHelpers(int count);

// Runs part(0) .. part(parts - 1), each once, on this thread and as many
// helpers as the budget gives; returns when all have run. The parts must not
// write, end the run or throw.
void RunParts(int parts, const std::function<void(int)> &part);

// Runs `own` on this thread while `helper` runs on each of the helpers the
// budget gives, at most `wanted`. When `own` has returned, or thrown (an end
// of the run), `stopping` is set and the helpers are waited for; what `own`
// threw goes on from there. `helper` returns once its work is done or
// `stopping` is set, and must not write, end the run or throw.
void RunBeside(int wanted, const std::function<void()> &own,
               const std::function<void(const std::atomic<bool> &stopping)> &helper);

// Maps in the pages of [start, start + length) (whole pages) for writing,
// in pieces on the helpers the budget gives: the system zeroes each page it
// maps in, which on a window of tens of millions of letters is a good part
// of its time. False when the system refused; a system without the request
// maps the pages in as they are touched, and that is no refusal.
bool MapInPages(char *start, std::size_t length);

// Work done on a helper for the window's thread: RunAsHelper runs `work` on
// the calling thread (a helper) with every stream of the thread going to a
// sink that only notes that something was written, and with EndRun
// abandoning the work (it throws HelperAbandoned, as does memory that
// cannot be had). True when the work ran to its end without writing: what
// it computed may be taken. Otherwise the window's thread does that work
// itself, at the place one thread does it, so that its messages and its end
// are those of one thread.
bool RunAsHelper(const std::function<void()> &work);
// Whether this thread runs work for another (inside RunAsHelper).
bool OnHelperThread();
// EndRun on a helper: the work is abandoned (throws HelperAbandoned).
struct HelperAbandoned {};
void AbandonIfHelper();
