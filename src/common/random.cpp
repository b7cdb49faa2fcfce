/*
 * Gives each thread its own generator, constant-initialised to the unseeded starting state.
 */
#include "common/random.h"

constinit thread_local RandomDraws threadDraws;
