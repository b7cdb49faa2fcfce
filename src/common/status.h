// The exit statuses of the program, each failure under its own name. Several
// failures share a status (the numbers are part of what callers read); the
// table below says what each number means, and the manual page lists the
// same table.
#pragma once

namespace status {

constexpr int kSuccess = 0;
constexpr int kUsage = 1;                    // too few arguments, unknown option, -h
constexpr int kXmlFileNotCreated = 2;
constexpr int kCannotOpenInput = 3;          // also a read error in the input
constexpr int kMaxPeriodBelowMinPeriod = 4;
constexpr int kNoMemoryCheckingRuns = 4;
constexpr int kMaxSizeBelowMinSize = 5;
constexpr int kFromTooBig = 6;
constexpr int kToBelowFrom = 7;
constexpr int kBadIntegerValue = 8;
constexpr int kBadExponent = 9;
constexpr int kNoMemoryFactorization = 9;
constexpr int kNoMemoryFactorizationArrays = 10;
constexpr int kFastaWithSequence = 11;
constexpr int kNoMemoryFirstSecondaryArray = 11;
constexpr int kNoMemorySecondaryArrayInit = 11;  // a block of nodes, from the first trees
constexpr int kNoMemorySecondaryArray = 12;      // a block of nodes, from later trees
constexpr int kNoMemory = 13;                // a container, a string, buffered output
constexpr int kOutputTooBigHeads = 14;
constexpr int kFastaWithoutHeader = 15;
constexpr int kOutputTooBigCopies = 15;
constexpr int kBadLetter = 16;
constexpr int kTooManyN = 17;
constexpr int kBrokenGzip = 18;
constexpr int kNoTemporaryCopy = 19;
constexpr int kNoMemoryWindow = 20;
constexpr int kOutputTooBigExact = 20;
constexpr int kFilterFileNotCreated = 22;
constexpr int kOutputClash = 24;
constexpr int kOutputOption = 25;
constexpr int kCatalogName = 26;
constexpr int kNameTwice = 26;               // in a bed, gff3 or simplerepeat output
constexpr int kClosedStandardStream = 27;
constexpr int kNoMemoryFactorCopies = 29;
constexpr int kNoMemoryFactorBounds = 30;
constexpr int kBadMaxError = 31;
constexpr int kRegionValue = 40;             // malformed, or a record named twice
constexpr int kRegionName = 41;              // no record of that name
constexpr int kRegionRange = 42;             // FROM beyond the record's letters
constexpr int kRegionOptions = 43;           // without -fasta, with -s, -from or -to
constexpr int kNoMemoryCheckingRepeats = 44;
constexpr int kCountDrawsOptions = 45;       // -countdraws with an output or -region
constexpr int kTooManyErrors = 71;
constexpr int kWriteFailed = 74;
constexpr int kTooLong = 100;
constexpr int kNoMemoryHeads = 100;
constexpr int kNoMemoryCarriedRun = 115;
constexpr int kNoMemoryCarriedEnd = 116;

// One line of the table of statuses: the status as the system reports it
// and what it means.
struct Meaning {
  int status;
  const char *text;
};

inline constexpr Meaning kMeanings[] = {
    {0, "success"},
    {1, "too few arguments, an unknown option, or the help text of -h"},
    {2, "the XML report cannot be created"},
    {3, "the input cannot be opened or read"},
    {4, "-maxperiod below -minperiod; no memory for checking the runs"},
    {5, "-maxsize below -minsize"},
    {6, "-from beyond the input"},
    {7, "-to below -from"},
    {8, "an integer option value that is no number, or below 1 (below 0 for -res)"},
    {9, "an -exp value that is no number or not above 1.0; no memory for the factorization"},
    {10, "no memory for the factorization"},
    {11, "-fasta with -s; no memory for the first secondary trees"},
    {12, "no memory for a secondary tree"},
    {13, "no memory for the run's lists, tables or buffered output"},
    {14, "too many repetitions at a factor boundary"},
    {15, "a FASTA file that does not start with '>'; too many repetitions inside factors"},
    {16, "a letter other than A, C, G, T or N"},
    {17, "more than 5 % N in a window"},
    {18, "corrupt or truncated gzip data"},
    {19, "standard input or a stream cannot be copied to a temporary file"},
    {20, "no memory for a window's repetitions or letters; too many exact repetitions"},
    {22, "the -filter file cannot be created"},
    {24, "an output file is the input file or another output file"},
    {25, "a wrong -o value, or an -o file that cannot be created"},
    {26, "a sequence name that an -o format cannot hold (see -skipnames)"},
    {27, "a standard stream is closed and /dev/null cannot be opened"},
    {29, "no memory for the factorization"},
    {30, "no memory for the factorization"},
    {31, "a -maxerr value that is not a number from 0 to 1"},
    {40, "a -region value that is malformed, or names a record named by another -region"},
    {41, "a -region record that is not in the input"},
    {42, "a -region FROM beyond the letters of its record"},
    {43, "-region without -fasta, or with -s, -from or -to"},
    {44, "no memory for checking the repeats"},
    {45, "-countdraws with -o, -xmloutput, -filter or -region"},
    {71, "too many errors for the sequence (-res too big)"},
    {74, "the output could not be written completely"},
    {100, "a sequence too long to be numbered; no memory for saving the repetitions"},
    {115, "no memory for a step of the run assembly"},
    {116, "no memory for a step of the run assembly"},
};

}  // namespace status
