// Validation and recoding of a window into the letter codes A=1 C=2 G=3 T=4.
// Both variants read the window through seq_original1 (1-based) and write the
// codes into seq_factor_copy; the letters are rewritten in place into the
// variant's case, ambiguous bases replaced at random.
#pragma once

void RecodeSmalSeq(int L);
void RecodeCapSeq(int L);

class RandomDraws;

// Rewrites the letters of the framed window of L letters at `window` as the
// recoding of a search of that window does (its case, and the draws for the
// ambiguous bases from `draws`), without writing codes or messages: what a
// window leaves in the letters it shares with the next. False where the
// recoding fails; the letters are then rewritten up to that point only.
bool RecodeLetters(char *window, int L, RandomDraws &draws);
