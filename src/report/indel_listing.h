// -indels: the stage of repetitions with insertions and deletions
// (indels/indels.h) after the search of a window, and the listing of what
// it finds: the text listing, the XML report and the records of the -o
// outputs.
#pragma once

// Runs the stage on the `length` letters of the window at `letters` (as the
// search recoded them) with the seeds the search noted, and lists the
// repetitions that the window's listing limits and the filters (-minsize,
// -maxsize, -exp, -maxerr) let through, each counted in nrRep. A
// repetition that reaches the end of a window that is not the last is left
// out and sets tooBigReps, which this stage alone sets.
void ListIndelRepeats(const char *letters, int length);
