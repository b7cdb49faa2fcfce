#include "approximate/mismatch.h"

#include "exact/maxreps.h"

int maxNumErr = 0;
int minPer = 0;
int maxNumErr2 = 0;
char *seq_working_copy = nullptr;

// The error levels come with the approximate search; for now the window goes
// through the exact search's set-up and recoding only.
void mismatchProgram(char *window, int length) {
  maxreps(window, length);
  seq_working_copy = window - 1;
}

int FixNumErrProgram() { return 0; }
