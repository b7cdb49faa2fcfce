/*
 * Starts each thread with zero bounds and a null letter pointer, unaffected by other threads'
 * levels.
 */
#include "common/level.h"

constinit thread_local int maxNumErr = 0;
constinit thread_local int maxNumErr2 = 0;
constinit thread_local int minPer = 0;
constinit thread_local int actPerBnd = 0;
constinit thread_local int maxInitPstn = 0;
constinit thread_local char *seq_working_copy = nullptr;
