// The repeat catalogs for the genotypers: one row per format in a table that
// gives its line, the flank each locus needs to the sequence ends and gaps,
// the N's the genotyper takes in a flank, its largest period, whether the
// reader splits region strings on ':' and '-', and whether -compound joins
// book-ended loci; the loci are those of the other -o formats.
#pragma once

#include <cstdio>
#include <string>

#include "common/params.h"  // skipBadNames, compoundLoci, gapLength
#include "common/records.h"

// Rows of the catalog table, in the order of the -o format table.
enum CatalogRow { kTrgt, kEh, kLongtr, kHipstr, kGangstr, kStraglr };

// The writer functions of catalog `Row` (head, one sequence, tail); the
// tail also writes the row's counts to standard error: the loci written,
// and those left out by each guard.
template <int Row> void WriteCatalogHead(FILE *out);
template <int Row> void WriteCatalogSequence(FILE *out, const SequenceRecords &seq);
template <int Row> void WriteCatalogTail(FILE *out);

// Clears the counts of every catalog (for a further run in the same process).
void ResetCatalogs();
// The largest flank a catalog needs around a locus, in letters.
int LargestCatalogFlank();

// The ID of a locus: <name>_<start>_<end>_<unit> with the 0-based start; over
// 100 characters, the unit is cut to what fits and followed by _len<period>.
// `occurrence` > 1 (the name's n-th sequence) appends _<occurrence>.
std::string LocusId(const std::string &name, const RepRecord &rep, int occurrence);
// `text` as the contents of a JSON string: quotes, backslashes and control
// characters escaped, each byte sequence that is not well-formed UTF-8 as
// U+FFFD.
std::string JsonText(const std::string &text);
