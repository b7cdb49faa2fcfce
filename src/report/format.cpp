#include "report/format.h"
#include "common/streams.h"

#include <cstdio>

#include "common/params.h"
#include "common/window.h"
#include "common/records.h"
#include "indels/seeds.h"

namespace {

const char kSeparator[] =
    " ---------------------------------------------------------------------------------------------";

// Writes the copies of the unit of a repetition whose first letter is at
// window position `start` and last at `end`: one period at a time, the last
// copy possibly partial.
void WriteUnits(FILE *out, int start, int end, int period, const char *before,
                const char *after) {
  for (int copy = start; copy <= end; copy += period) {
    int last = copy + period - 1;
    if (last > end) last = end;
    std::fputs(before, out);
    std::fwrite(seq_original1 + copy, 1, static_cast<size_t>(last - copy + 1), out);
    std::fputs(after, out);
  }
}

}  // namespace

// The rate is taken as listed, so that a listed 0.050 passes -maxerr 0.05;
// a thousandths count over 1000 is the double nearest the listed decimal,
// and so compares with the bound as the two decimals do.
bool WithinMaxError(float score) {
  return maxError < 0 || ListedThousandths(score) / 1000.0 <= maxError;
}

void WriteXmlRepeatHead(int start, int end, int length, int period, float exponent, float score) {
  std::fprintf(output_file,
               "\t<repeat>\n\t\t<start>%d</start>\n\t\t<end>%d</end>\n\t\t<length>%d</length>\n"
               "\t\t<period>%d</period>\n\t\t<exponent>%.2f</exponent>\n\t\t<score>%.3f</score>\n",
               start, end, length, period, exponent, score);
}

void WriteListingHead(const char *columns) {
  PutLine(columns);
  PutLine(kSeparator);
}

void print_score(int start, int end, int length, int period, float score) {
  // With -indels the repetition is a seed of the stage, which lists what it
  // makes of the seeds (report/indel_listing.h).
  if (indelsWanted) {
    indels::NoteSeed(start - 1, end, period);
    return;
  }
  // One test for every form: a repetition left out here is in none of them
  // and not counted.
  if (!WithinMaxError(score)) return;
  float exponent = static_cast<float>(length) / static_cast<float>(period);
  if (recordsWanted)
    CollectRepetition(seq_original1 + start, start + start_pstn, end + start_pstn, period, exponent,
                      score);
  if (xmloutput) {
    WriteXmlRepeatHead(start + start_pstn, end + start_pstn, length, period, exponent, score);
    if (!noprint) {
      std::fputs("\t\t<sequence>\n", output_file);
      WriteUnits(output_file, start, end, period, "\t\t\t<unit>", "</unit>\n");
      std::fputs("\t\t</sequence>\n", output_file);
    }
    std::fputs("\t</repeat>\n", output_file);
  } else if (textReport) {
    if (nrRep == 0)
      WriteListingHead("   from   ->       to  : \t size\t <per.>\t [exp.]\t\t err-rate \tsequence");
    std::fprintf(Out(), "%8d  ->  %8d :   \t %d \t <%d> \t [%.2f] \t %.3f \t\t", start + start_pstn,
                end + start_pstn, length, period, exponent, score);
    if (!noprint) WriteUnits(Out(), start, end, period, "", " ");
    PutChar('\n');
  }
  nrRep += 1;
}

void printNbOfReps() {
  if (xmloutput) {
    std::fprintf(output_file, "<nbofreps>%d</nbofreps>\n", nrRep);
    if (tooBigReps) std::fputs("<warning-big-reps-detected></warning-big-reps-detected>\n", output_file);
  } else {
    if (!textReport) {
      // the count lines belong to the text report; the warning below does not
    } else if (nrRep == 0) {
      PutLine("RESULTS: There are no repeats in the processed sequence\n");
    } else if (nrRep == 1) {
      PutLine(kSeparator);
      PutLine("RESULTS: There is 1 repeat in the processed sequence\n");
    } else {
      PutLine(kSeparator);
      std::fprintf(Out(), "RESULTS: There are %d repeats in the processed sequence\n\n", nrRep);
    }
    if (tooBigReps) PutLine("Warning: repeats spanning beyond the window have been detected\n");
  }
}
