// The s-factorization of a long window on several threads, from its suffix
// array: the longest word at each position that also starts further left is
// the longer of its common prefixes with the two suffixes nearest in the
// array among those that start further left (the previous and the next
// smaller values of the array); the leftmost start of that word lies on the
// chains of such neighbours. The suffix array is sorted by prefix doubling
// with the threads sharing every pass, the neighbours are found per piece of
// the array with a short pass between pieces, the factors are walked per
// piece of the window and joined where the walks meet, and their copies are
// looked up on all the threads.
#pragma once

#include <vector>

// Factorizes seq[1..n] (codes 1..4, seq[0] = seq[n + 1] = 0) in the begin
// form (form 1) or the end form (form 0) into bounds and copies, which have
// room for the factors the form can have, exactly as the trie pass does, on
// `threads` threads (this one and threads - 1 it starts). Returns the number
// of factors, or 0 when its working memory or its threads cannot be had, or
// when the window is too repetitive for the sort to pay (one word of twelve
// letters at a large part of the positions); it writes no message and the
// caller factorizes the window as it would without it.
//
// With form 1 and `endForm`, the end form is found too from the same array
// (into endForm, its m 0 when none was found), for the approximate search's
// second factorization of the window.
struct EndFormFactors {
  int m = 0;
  std::vector<int> bounds, copies;  // m + 1 entries each
};
int FactorizeBySuffixArray(const unsigned char *seq, int n, int form, int *bounds, int *copies, int threads,
                           EndFormFactors *endForm = nullptr);
