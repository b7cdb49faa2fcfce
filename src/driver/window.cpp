/*
 * Defines the window state as plain globals, one copy shared by all threads, and doubles the
 * minimum period in 64 bits.
 */
#include "driver/window.h"

#include <algorithm>
#include <climits>

int start_pstn = 0;
int nrRep = 0;
int tooBigReps = 0;
unsigned char prevLetterCheck = 0;
unsigned char nextLetterCheck = 0;
int LastWindow = 0;
int dblMinPer = 2;

std::int64_t SetDblMinPer(int period) {
  const std::int64_t doubled = 2 * static_cast<std::int64_t>(period);
  // A period of 1500000000 stores 2147483647 here, while the caller still gets 3000000000.
  dblMinPer = static_cast<int>(std::min<std::int64_t>(doubled, INT_MAX));
  return doubled;
}
