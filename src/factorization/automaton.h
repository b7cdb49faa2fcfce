// The s-factorization by an online suffix automaton, for windows on which the
// trie pass's occurrence lists degenerate (long single-letter or short-period
// stretches interrupted by a few changes, where one long list moves down the
// secondary tree one level per position).  Its cost is linear in the window
// whatever the letters; it needs more memory per letter than the trie pass,
// which stays the rule.
#pragma once

// Factorizes seq[1..n] (codes 1..4, seq[n + 1] = 0) in the begin form (form 1)
// or the end form (form 0) into bounds and copies, which have room for the
// factors the form can have; returns the number of factors.  Each factor is
// the longest word at its start that also starts further left, copied from
// the leftmost such start, as the trie pass gives it.  Ends the run with
// status `failCode` when its working memory cannot be had.
int FactorizeByAutomaton(const unsigned char *seq, int n, int form, int *bounds, int *copies, int failCode);
