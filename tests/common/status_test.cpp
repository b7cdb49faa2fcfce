// The table of exit statuses in the code and the one in the manual page are
// the same table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/status.h"

namespace {

// roff's \- and \e as the characters they print.
std::string Unescape(const std::string &text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound on i + 1 lets a backslash at the very end of the text through as it is. Other roff
    // escapes are not folded either, so one used in the table would show up as a difference from
    // the code's text.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == 'e')) {
      plain += text[i + 1] == '-' ? '-' : '\\';
      // Steps over the second character of the pair; without this, \e would come out as a
      // backslash followed by a stray e.
      i += 1;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The rows of the table in the EXIT STATUS section, as "status<TAB>text". A
// text too wide for the page is a text block, "T{", its lines, "T}".
std::vector<std::string> ManPageRows() {
  std::ifstream in(QUARN_MANPAGE);
  std::vector<std::string> rows;
  std::string line;
  bool section = false, table = false;
  while (std::getline(in, line)) {
    // Every .SH line sets the flag anew, so the next heading closes the section. The heading must
    // match to the letter, or no rows are found.
    if (line.rfind(".SH", 0) == 0) section = line == ".SH EXIT STATUS";
    if (!section) continue;
    // Exactly one line is dropped after .TS; a second format line would be taken for a row.
    if (line == ".TS") { table = true; std::getline(in, line); continue; }  // its format line
    if (line == ".TE") {
      table = false;
    } else if (table) {
      // A row "9<TAB>T{" followed by the lines "Not enough", "memory" and "T}" becomes "9<TAB>Not
      // enough memory": the marker is cut off and the lines are joined by single blanks, so where
      // the page breaks them does not matter.
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "T{") == 0) {
        line.erase(line.size() - 2);
        std::string text, part;
        while (std::getline(in, part) && part != "T}") {
          if (!text.empty()) text += ' ';
          text += part;
        }
        line += text;
      }
      rows.push_back(Unescape(line));
    }
  }
  return rows;
}

TEST(ExitStatuses, ManualPageListsTheTableOfTheCode) {
  std::vector<std::string> expected;
  for (const status::Meaning &m : status::kMeanings)
    expected.push_back(std::to_string(m.status) + "\t" + m.text);
  // Compares whole vectors, so the order of the rows and any repeated row count as well as their
  // texts.
  EXPECT_EQ(ManPageRows(), expected);
}

// The rows of the table in the README's section on exit statuses.
std::vector<std::string> ReadmeRows() {
  std::ifstream in(QUARN_README);
  std::vector<std::string> rows;
  std::string line;
  bool section = false;
  while (std::getline(in, line)) {
    // A "### " subheading does not begin with "## " and so leaves the section open.
    if (line.rfind("## ", 0) == 0) section = line == "## Exit statuses";
    // A separator row written "|---|" is passed over because no blank follows its first bar.
    if (!section || line.rfind("| ", 0) != 0 || line == "| status | meaning |") continue;
    size_t bar = line.find(" | ");
    // For "| 3 | text |" bar is 3 and the size 12: the status is 1 character from 2, the text 12 -
    // 3 - 5 = 4 characters from 6. The 5 covers the " | " between the cells and the closing " |",
    // so a trailing blank would spoil the text.
    rows.push_back(line.substr(2, bar - 2) + "\t" + line.substr(bar + 3, line.size() - bar - 5));
  }
  return rows;
}

TEST(ExitStatuses, ReadmeListsTheTableOfTheCode) {
  std::vector<std::string> expected;
  for (const status::Meaning &m : status::kMeanings)
    expected.push_back(std::to_string(m.status) + "\t" + m.text);
  EXPECT_EQ(ReadmeRows(), expected);
}

TEST(ExitStatuses, EveryNamedStatusHasAMeaning) {
  // This list is kept by hand: a new constant is checked here only once it is added.
  const int named[] = {status::kSuccess, status::kUsage, status::kXmlFileNotCreated,
                       status::kCannotOpenInput, status::kMaxPeriodBelowMinPeriod,
                       status::kNoMemoryCheckingRuns, status::kMaxSizeBelowMinSize,
                       status::kFromTooBig, status::kToBelowFrom, status::kBadIntegerValue,
                       status::kBadExponent, status::kNoMemoryFactorization,
                       status::kNoMemoryFactorizationArrays, status::kFastaWithSequence,
                       status::kNoMemoryFirstSecondaryArray, status::kNoMemorySecondaryArrayInit,
                       status::kNoMemorySecondaryArray,
                       status::kOutputTooBigHeads, status::kFastaWithoutHeader,
                       status::kOutputTooBigCopies, status::kBadLetter, status::kTooManyN,
                       status::kBrokenGzip, status::kNoTemporaryCopy, status::kNoMemoryWindow,
                       status::kOutputTooBigExact, status::kFilterFileNotCreated,
                       status::kOutputClash, status::kOutputOption, status::kCatalogName, status::kNameTwice,
                       status::kClosedStandardStream, status::kNoMemoryFactorCopies,
                       status::kNoMemoryFactorBounds, status::kBadMaxError, status::kNoMemoryCheckingRepeats,
                       status::kTooManyErrors, status::kWriteFailed, status::kTooLong,
                       status::kNoMemoryHeads, status::kNoMemoryCarriedRun, status::kNoMemoryCarriedEnd,
                       status::kNoMemory, status::kRegionValue, status::kRegionName,
                       status::kRegionRange, status::kRegionOptions, status::kCountDrawsOptions};
  for (int code : named) {
    // Only the low eight bits reach the parent process: 300 would arrive as 44, and that is the
    // number the table has to list.
    int reported = code & 0xff;  // what the system reports for the value passed to exit
    bool listed = false;
    for (const status::Meaning &m : status::kMeanings) listed = listed || m.status == reported;
    EXPECT_TRUE(listed) << code;
  }
}

}  // namespace
