// End of the exact search of a window: the listing of its runs (resolution 0)
// or their hand-off, by period, to the approximate search.
#pragma once

#include "common/repnode.h"

void Showquarn();
void print_mrepeat(int init, int end, int period);
void Savequarn();
// Moves one run into the coordinates of the approximate search (both fields
// + 1); 0 when it has a period below minperiod, else 1.
int check_mrepeat(RepNode *run);
