// The streams a thread writes its messages and results to. In a worker of a
// run with several threads they are the buffers of the job it runs, so that
// one writer can emit the jobs in input order; otherwise (the null pointers)
// they are the process's own streams.
#pragma once

#include <cstdio>

extern constinit thread_local FILE *threadStdout;  // null: stdout
extern constinit thread_local FILE *threadStderr;  // null: stderr

inline FILE *Out() { return threadStdout != nullptr ? threadStdout : stdout; }
inline FILE *Err() { return threadStderr != nullptr ? threadStderr : stderr; }

// puts and putchar on Out().
inline int PutLine(const char *text) {
  std::fputs(text, Out());
  return std::fputc('\n', Out());
}
inline int PutChar(int c) { return std::fputc(c, Out()); }
