// The exact search of one window.
#pragma once

extern char *seq_original;      // window letters, 0-based; [lenWrd] is the zero after the window
extern char *seq_original1;     // the same, 1-based; [0] is the byte before the window
extern int lenWrd;              // window length n
extern int maxPer;              // largest period searched in this window
extern unsigned char *seq_factor_copy;  // recoded window, n + 2 entries
extern int oldPerBnd;           // approximate search: largest length of two consecutive factors

void maxreps(char *window, int length);
void ComputePerBound();
