#include "report/indel_listing.h"
#include "common/streams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/params.h"
#include "common/records.h"
#include "common/window.h"
#include "indels/indels.h"
#include "indels/seeds.h"
#include "report/format.h"

namespace {

// The text listing with -indels, one line per repetition:
//   from -> to  its first and last letter, 1-based in the sequence
//   size        its letters, to - from + 1
//   <per.>      the period, the length of the consensus unit
//   [copies]    the unit letters its alignment runs through over the
//               period, with one decimal
//   score       the alignment's score
//   %match      columns of two equal letters per column, in percent
//   %indel      inserted and deleted letters per column, in percent
//   consensus   the unit, starting where the first copy starts
//   sequence    the copies, the letters aligned to each turn of the unit,
//               each followed by a blank (left out with -noprint)
const char kColumns[] =
    "   from   ->       to  : \t size\t <per.>\t [copies]\t score\t %match\t %indel\t consensus"
    "\tsequence";

// A share of the alignment's columns in percent, rounded to the nearest
// (halves up).
int Percent(int part, int columns) {
  return static_cast<int>(std::lround(100.0 * part / columns));
}

// Letters past a period that a window with a window before it leaves to
// that one at its start.
constexpr int kHandedBack = 40;

// Whether the window lists `r` rather than a window next to it. Two windows
// of a stretch overlap by step letters; a repetition near the start of the
// later one is seen whole only by the earlier one, which also has the letters
// before it, while the later one sees it with its first letters cut off. So
// the earlier window lists the repetitions that start up to its step plus a
// band of one period and kHandedBack letters (those that end before its own
// end: it sees them whole), and the later one leaves those that start within
// that band of its first letter and end within the overlap. One at the
// later window's first letter may go on before it: it is the earlier
// window's, which warns that it goes past its end.
bool InWindowLimits(const indels::Repeat &r, int length) {
  const int band = r.period + kHandedBack;
  if (prevLetterCheck != 0 && (r.begin == 0 || (r.begin < band && r.end < step))) return false;
  if (LastWindow) return true;
  if (r.end == length) {
    if (r.begin < step) tooBigReps = 1;
    return false;
  }
  return r.begin < step + band;
}

// The copies of `r`, each between `before` and `after`.
void WriteCopies(FILE *out, const char *letters, const indels::Repeat &r, const char *before,
                 const char *after) {
  for (const indels::Copy &c : r.copies) {
    std::fputs(before, out);
    std::fwrite(letters + c.begin, 1, static_cast<size_t>(c.end - c.begin), out);
    std::fputs(after, out);
  }
}

void ListRepeat(const char *letters, const indels::Repeat &r, float copies, float errorRate) {
  const int from = start_pstn + r.begin + 1;
  const int to = start_pstn + r.end;
  const int size = r.end - r.begin;
  const int matches = Percent(r.matches, r.Columns());
  const int indelShare = Percent(r.insertions + r.deletions, r.Columns());
  if (recordsWanted) {
    CollectIndelRepetition(letters + r.begin, from, size, r.unit, copies, errorRate, r.score,
                           r.matches, r.mismatches, r.insertions, r.deletions);
    if (copiesWanted) {
      std::string text;
      for (size_t i = 0; i < r.copies.size(); ++i) {
        if (i > 0) text += ' ';
        text.append(letters + r.copies[i].begin, static_cast<size_t>(r.copies[i].end - r.copies[i].begin));
      }
      SetLastCopies(std::move(text));
    }
  }
  if (xmloutput) {
    WriteXmlRepeatHead(from, to, size, r.period, copies, errorRate);
    std::fprintf(output_file,
                 "\t\t<alignment-score>%d</alignment-score>\n\t\t<percent-matches>%d</percent-matches>\n"
                 "\t\t<percent-indels>%d</percent-indels>\n\t\t<consensus>%s</consensus>\n",
                 r.score, matches, indelShare, r.unit.c_str());
    if (!noprint) {
      std::fputs("\t\t<sequence>\n", output_file);
      WriteCopies(output_file, letters, r, "\t\t\t<unit>", "</unit>\n");
      std::fputs("\t\t</sequence>\n", output_file);
    }
    std::fputs("\t</repeat>\n", output_file);
  } else if (textReport) {
    if (nrRep == 0) WriteListingHead(kColumns);
    std::fprintf(Out(), "%8d  ->  %8d :   \t %d \t <%d> \t [%.1f] \t %d \t %d \t %d \t %s \t\t", from, to,
                 size, r.period, copies, r.score, matches, indelShare, r.unit.c_str());
    if (!noprint) WriteCopies(Out(), letters, r, "", " ");
    PutChar('\n');
  }
  nrRep += 1;
}

}  // namespace

void ListIndelRepeats(const char *letters, int length) {
  indels::Settings settings;
  settings.minScore = minScore;
  settings.minPeriod = minperiod;
  // The search's own bound: half the window, or of its step outside the
  // last window.
  settings.maxPeriod = std::min(maxperiod, (LastWindow ? length : step) / 2);
  // Without -maxperiod, repetitions with indels are sought up to the
  // longest units of satellite arrays.
  if (!maxperiodWasSpecified) settings.maxPeriod = std::min(settings.maxPeriod, indels::kDefaultMaxPeriod);
  // What the searches left at the window's end is a seed here; whether a
  // repetition goes on past the window is this stage's to say.
  tooBigReps = 0;
  const std::vector<indels::Repeat> found =
      indels::FindRepeats(letters, length, indels::TakeSeeds(), settings);
  for (const indels::Repeat &r : found) {
    if (!InWindowLimits(r, length)) continue;
    const int size = r.end - r.begin;
    const float copies = static_cast<float>(r.unitLetters) / static_cast<float>(r.period);
    const float errorRate =
        static_cast<float>(1.0 - static_cast<double>(r.matches) / r.Columns());
    if (size < minsize || size > maxsize || copies < minexponent || !WithinMaxError(errorRate))
      continue;
    ListRepeat(letters, r, copies, errorRate);
  }
}
