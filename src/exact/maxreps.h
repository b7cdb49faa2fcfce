// The exact search of one window.
#pragma once

#include "common/window.h"  // the window views the search sets

void maxreps(char *window, int length);
void ComputePerBound();
