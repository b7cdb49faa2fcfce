/*
 * Defines each thread's stream overrides, null until set on that thread.
 */
#include "common/streams.h"

constinit thread_local FILE *threadStdout = nullptr;
constinit thread_local FILE *threadStderr = nullptr;
