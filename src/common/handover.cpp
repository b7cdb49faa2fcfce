/*
 * Starts each thread without a hand-over, so the waiting check answers false.
 */
#include "common/handover.h"

constinit thread_local WindowHandover *windowHandover = nullptr;
