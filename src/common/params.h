// Run parameters: set from the command line, checked and completed once at
// start-up, then read by the whole program.
#pragma once

#include <cstdio>

extern int lim;            // resolution: most mismatches searched for; 0 = exact only
extern int minperiod;      // smallest period reported
extern int maxperiod;      // largest period reported; -1 = not given
extern float minexponent;  // smallest exponent reported
extern int minsize;        // smallest repetition length reported
extern int maxsize;        // largest repetition length reported; -1 = not given
extern int from;           // first position: 1-based while reading options, 0-based after the checks
extern int to;             // last position (1-based); -1 = not given
extern int step;           // half the window size; -1 = one window
extern int threads;        // worker threads; 1 = the run stays on one thread
extern int gapLength;      // runs of at least this many N's are gaps; 0 = no gaps
extern int verbose;        // diagnostic level 0..3
extern int allowsmall;
extern int noprint;        // leave the copies of the unit out of the listing
extern int xmloutput;      // an XML report is written
extern constinit thread_local FILE *output_file;  // the XML report
extern const char *output_file_name;
extern int showjunk;       // a file of rejected repetitions is written
extern constinit thread_local FILE *junkfile;
extern int situation;      // 1 = FASTA file, 0 otherwise
extern int inputLength;    // input size in bytes (file) or letters (-s)
extern int toWasSpecified;
extern int maxperiodWasSpecified;
extern int maxsizeWasSpecified;
extern char now[64];       // time stamp of the XML report, ctime form
// Cleared when an -o output goes to standard output: the banner, the window
// headers, the listing and its counts are then not written.
extern bool textReport;
extern int quiet;          // -quiet: no progress line
extern bool noOverlap;     // -nooverlap: the -o outputs keep no two overlapping repetitions
// -skipnames: a sequence whose name a catalog's reader would split is left
// out of that catalog instead of ending the run.
extern bool skipBadNames;
// -maxerr: the largest error rate listed (compared as listed, three
// decimals); negative = not given, every repetition listed.
extern double maxError;
// -compound: book-ended loci of the trgt catalog are written as one
// compound locus.
extern bool compoundLoci;
// -indels: the repetitions found become repetitions with insertions and
// deletions (indels/indels.h), listed in their place.
extern bool indelsWanted;
// -minscore: the least alignment score of a repetition with indels.
extern int minScore;
extern int drawsBefore;     // -draws: the draws for ambiguous bases made before the input's first letter
extern bool countDraws;     // -countdraws: the draws of each sequence are counted, nothing is searched

// Sets the defaults of lim, minperiod, maxperiod, minexponent, minsize, maxsize.
void init_limits();

// Sets every run parameter above back to its value at program start (the
// time stamp emptied); the streams are left to their owner.
void ResetParameters();
