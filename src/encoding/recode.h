// Validation and recoding of a window into the letter codes A=1 C=2 G=3 T=4.
// Both variants read the window through seq_original1 (1-based) and write the
// codes into seq_factor_copy; the letters are rewritten in place into the
// variant's case, ambiguous bases replaced at random.
#pragma once

void RecodeSmalSeq(int L);
void RecodeCapSeq(int L);
