// The html report end to end: hand-derived summary figures (unions where
// repetitions overlap, the period classes, gaps, the searched range), the
// same figures as the BED file of the run counted naively, and a page that
// parses, refers to nothing outside itself and is the same on every run;
// names whose characters are no text of HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/run_quarn.h"

namespace {

const std::string kFixtures = QUARN_FIXTURES;

using Rows = std::vector<std::vector<std::string>>;

std::string Section(const std::string &page, const std::string &id) {
  size_t begin = page.find("<h2 id=\"" + id + "\"");
  if (begin == std::string::npos) return "";
  size_t end = page.find("<h2 ", begin + 1);
  return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string StripTags(const std::string &html) {
  return std::regex_replace(html, std::regex("<[^>]*>"), "");
}

// The rows of the tables of `html` as cell texts, tags stripped, the header
// rows left out.
Rows TableRows(const std::string &html) {
  Rows rows;
  static const std::regex kRow("<tr[^>]*>(.*?)</tr>");
  static const std::regex kCell("<td[^>]*>(.*?)</td>");
  for (std::sregex_iterator r(html.begin(), html.end(), kRow), e; r != e; ++r) {
    std::string row = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(row.begin(), row.end(), kCell); c != e; ++c)
      cells.push_back(StripTags((*c)[1]));
    if (!cells.empty()) rows.push_back(cells);
  }
  return rows;
}

std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string Share(std::int64_t part, std::int64_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

TEST(HtmlReport, HandDerivedSummary) {
  // r1: (AC)^4 three times inside a period-12 run over 1..36 of 47 letters.
  // r2: A^8 at 1..8 and (AT)^5 at 8..17 share letter 8; six N's at 18..23
  //     are a gap; a period-60 square covers 25..144 of 145.
  // r3: a period-510 square over 1..1020 of 1021.
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-allowsmall", "-minsize", "4", "-gaps", "5", "-o",
                                "html=r.html", "@"},
                               ReadFile(kFixtures + "/html.fa"), &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string page = ReadFile(dir + "/r.html");
  EXPECT_EQ(TableRows(Section(page, "summary")),
            (Rows{
                {"r1", "47", "0", "4", "36", "76.60%", "24 (51.06%)", "36 (76.60%)", "0 (0.00%)",
                 "0 (0.00%)"},
                {"r2", "145", "6", "3", "137", "94.48%", "17 (11.72%)", "0 (0.00%)",
                 "120 (82.76%)", "0 (0.00%)"},
                {"r3", "1,021", "0", "1", "1,020", "99.90%", "0 (0.00%)", "0 (0.00%)",
                 "0 (0.00%)", "1,020 (99.90%)"},
                {"total", "1,213", "6", "8", "1,193", "98.35%", "41 (3.38%)", "36 (2.97%)",
                 "120 (9.89%)", "1,020 (84.09%)"},
            }));
  EXPECT_NE(page.find("Letters searched: the whole of each sequence."), std::string::npos);
  // Period 2: 8 + 8 + 8 letters in r1 and 10 in r2.
  for (const char *bar : {"period 1: 8 letters covered, 1 repetition<",
                          "period 2: 34 letters covered, 4 repetitions<",
                          "period 12: 36 letters covered, 1 repetition<",
                          "period 60: 120 letters covered, 1 repetition<",
                          "period 510: 1,020 letters covered, 1 repetition<"})
    EXPECT_NE(page.find(bar), std::string::npos) << bar;
  EXPECT_NE(page.find("<title>gap letters: 6</title>"), std::string::npos);
  Rows longest = TableRows(Section(page, "longest"));
  ASSERT_EQ(longest.size(), 8u);
  std::vector<std::vector<std::string>> ends;
  for (const auto &row : longest) ends.push_back({row[0], row[1], row[2], row[3], row[4]});
  EXPECT_EQ(ends, (Rows{{"r3", "1", "1,020", "1,020", "510"},
                        {"r2", "25", "144", "120", "60"},
                        {"r1", "1", "36", "36", "12"},
                        {"r2", "8", "17", "10", "2"},
                        {"r1", "1", "8", "8", "2"},
                        {"r1", "13", "20", "8", "2"},
                        {"r1", "25", "32", "8", "2"},
                        {"r2", "1", "8", "8", "1"}}));

  // -from 10 -to 100: 38 letters of r1 (10..47), 91 of r2 and r3, the gap
  // of r2 inside. -to 20 cuts the gap of r2 (18..23) after 3 of its letters.
  struct Range {
    const char *to;
    std::vector<std::string> letters;  // r1, r2, r2 in gaps, r3, total
  };
  for (const Range &range : {Range{"100", {"38", "91", "6", "91", "220"}},
                             Range{"20", {"11", "11", "3", "11", "33"}}}) {
    r = RunQuarnOnFile({"-fasta", "-allowsmall", "-minsize", "4", "-gaps", "5", "-from", "10",
                        "-to", range.to, "-o", "html=r.html", "@"},
                       ReadFile(kFixtures + "/html.fa"), &dir);
    ASSERT_EQ(r.status, 0) << r.err;
    page = ReadFile(dir + "/r.html");
    Rows rows = TableRows(Section(page, "summary"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{rows[0][1], rows[1][1], rows[1][2], rows[2][1], rows[3][1]}),
              range.letters)
        << range.to;
    EXPECT_NE(page.find(std::string("Letters searched: positions 10 to ") + range.to +
                        " of each sequence (-from/-to)."),
              std::string::npos);
  }
}

// A run with 30 records: one of 40,000 letters with a gap (binned on its
// map), 29 small ones of which the 6 smallest are summed in one row.
struct BigRun {
  std::string dir;
  std::string fasta;
  RunResult result;
};

std::string SmallName(int i) {
  std::string name = std::to_string(i);
  name.insert(0, 1, 's');
  return name;
}

const char kBigName[] = "r&<x>.html";

BigRun RunBig() {
  BigRun run;
  std::uint32_t state = 12345;
  auto letters = [&state](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      s.push_back("ACGT"[(state >> 16) & 3]);
    }
    return s;
  };
  run.fasta = ">big\n" + letters(20000) + std::string(300, 'N') + letters(19700) + "\n";
  for (int i = 1; i <= 29; ++i)
    run.fasta.append(">").append(SmallName(i)).append("\n").append(letters(500 + 10 * i)).append("\n");
  run.result = RunQuarnOnFile({"-fasta", "-allowsmall", "-res", "1", "-gaps", "100", "-o",
                               std::string("html=") + kBigName, "-o", "bed=r.bed", "@"},
                              run.fasta, &run.dir);
  return run;
}

struct Sums {
  std::int64_t reps = 0, covered = 0, byClass[4] = {};
};

int PeriodClass(int period) { return period <= 6 ? 0 : period <= 50 ? 1 : period <= 500 ? 2 : 3; }

TEST(HtmlReport, FiguresAgreeWithTheBedFile) {
  BigRun run = RunBig();
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::string page = ReadFile(run.dir + "/" + kBigName);

  // The BED rows counted letter by letter.
  struct Row {
    std::string seq;
    int start, end, period;
    std::string exponent, error;
  };
  std::vector<Row> bed;
  std::map<std::string, int> order;
  std::stringstream in(ReadFile(run.dir + "/r.bed"));
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    Row row;
    std::string unit, score, strand, length;
    fields >> row.seq >> row.start >> row.end >> unit >> score >> strand >> row.period >>
        row.exponent >> row.error >> length;
    order.emplace(row.seq, static_cast<int>(order.size()));
    bed.push_back(row);
  }
  std::map<std::string, Sums> sums;
  std::map<int, std::pair<std::int64_t, std::int64_t>> spectrum;  // covered, repetitions
  std::map<std::string, std::vector<std::vector<char>>> marks;    // per class, then all
  std::map<std::pair<std::string, int>, std::vector<char>> byPeriod;
  for (const Row &row : bed) {
    auto &m = marks[row.seq];
    if (m.empty()) m.assign(5, std::vector<char>(40000, 0));
    auto &p = byPeriod[{row.seq, row.period}];
    if (p.empty()) p.assign(40000, 0);
    sums[row.seq].reps += 1;
    spectrum[row.period].second += 1;
    for (int i = row.start; i < row.end; ++i) {
      sums[row.seq].covered += !m[4][i];
      sums[row.seq].byClass[PeriodClass(row.period)] += !m[PeriodClass(row.period)][i];
      spectrum[row.period].first += !p[i];
      m[4][i] = m[PeriodClass(row.period)][i] = p[i] = 1;
    }
  }
  auto expectRow = [&](const std::vector<std::string> &cells, const std::string &name,
                       std::int64_t searched, std::int64_t gap, const Sums &s) {
    std::vector<std::string> want = {name, Grouped(searched), Grouped(gap), Grouped(s.reps),
                                     Grouped(s.covered), Share(s.covered, searched)};
    for (std::int64_t c : s.byClass) want.push_back(Grouped(c) + " (" + Share(c, searched) + ")");
    EXPECT_EQ(cells, want);
  };
  Rows rows = TableRows(Section(page, "summary"));
  ASSERT_EQ(rows.size(), 26u);  // 24 maps, the rest, the total
  expectRow(rows[0], "big", 40000, 300, sums["big"]);
  for (int i = 7; i <= 29; ++i) {
    std::string name = SmallName(i);
    expectRow(rows[static_cast<size_t>(i - 6)], name, 500 + 10 * i, 0, sums[name]);
  }
  Sums rest, total = sums["big"];
  std::int64_t restLetters = 0, totalLetters = 40000;
  for (int i = 1; i <= 29; ++i) {
    const Sums &s = sums[SmallName(i)];
    for (Sums *t : {&rest, &total}) {
      if (t == &rest && i > 6) continue;
      t->reps += s.reps;
      t->covered += s.covered;
      for (int k = 0; k < 4; ++k) t->byClass[k] += s.byClass[k];
    }
    if (i <= 6) restLetters += 500 + 10 * i;
    totalLetters += 500 + 10 * i;
  }
  expectRow(rows[24], "6 other sequences (no map)", restLetters, 0, rest);
  expectRow(rows[25], "total", totalLetters, 300, total);

  // One bar per period with its figures.
  std::string bars = Section(page, "spectrum");
  for (const auto &[period, figures] : spectrum) {
    std::string title = "<title>period " + std::to_string(period) + ": " + Grouped(figures.first) +
                        " letters covered, " + Grouped(figures.second) + " repetition" +
                        (figures.second == 1 ? "" : "s") + "</title>";
    EXPECT_NE(bars.find(title), std::string::npos) << title;
  }
  static const std::regex kRect("<rect ");
  std::ptrdiff_t rects =
      std::distance(std::sregex_iterator(bars.begin(), bars.end(), kRect), std::sregex_iterator());
  EXPECT_EQ(static_cast<size_t>(rects), spectrum.size());

  // The longest repetitions: the BED rows by length, then in file order.
  std::stable_sort(bed.begin(), bed.end(), [&](const Row &a, const Row &b) {
    return std::make_tuple(a.start - a.end, order[a.seq], a.start, a.period) <
           std::make_tuple(b.start - b.end, order[b.seq], b.start, b.period);
  });
  Rows longest = TableRows(Section(page, "longest"));
  ASSERT_EQ(longest.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    const Row &b = bed[i];
    EXPECT_EQ((std::vector<std::string>(longest[i].begin(), longest[i].begin() + 7)),
              (std::vector<std::string>{b.seq, Grouped(b.start + 1), Grouped(b.end),
                                        Grouped(b.end - b.start), std::to_string(b.period),
                                        b.exponent, b.error}));
  }

  // The big record is binned, the small ones drawn mark by mark.
  EXPECT_NE(page.find("binned in stretches of about 67 letters"), std::string::npos);
  EXPECT_NE(page.find("<h3 id=\"map29\">s29</h3>"), std::string::npos);
  EXPECT_EQ(page.find("<h3 id=\"map1\">"), std::string::npos);
}

TEST(HtmlReport, ParsesStandsAloneAndRepeats) {
  BigRun run = RunBig();
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::string path = run.dir + "/" + kBigName;
  std::string page = ReadFile(path);
  ASSERT_FALSE(page.empty());
  // The command line, HTML-escaped.
  EXPECT_NE(page.find("-o &#39;html=r&amp;&lt;x&gt;.html&#39; -o bed=r.bed"), std::string::npos);

  // The HTML parser of xmllint knows no SVG element names; anything else it
  // reports is a fault.
  int status = -1;
  std::string errors = RunShell("xmllint --html --noout '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << errors;
  std::stringstream lines(errors);
  static const std::regex kUnknownTag(".*HTML parser error : Tag (svg|rect|line|text|title) invalid");
  for (std::string line; std::getline(lines, line);) {
    if (line.find("parser error") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(line, kUnknownTag)) << line;
    }
  }

  // Every picture is well-formed XML.
  size_t pictures = 0;
  for (size_t at = page.find("<svg "); at != std::string::npos; at = page.find("<svg ", at + 1)) {
    size_t end = page.find("</svg>", at);
    ASSERT_NE(end, std::string::npos);
    WriteFile(run.dir + "/picture.svg", page.substr(at, end + 6 - at));
    std::string out = RunShell("xmllint --noout " + run.dir + "/picture.svg 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    ++pictures;
  }
  EXPECT_EQ(pictures, 1u + 1u + 24u);  // the spectrum, the legend, the maps

  // Nothing is fetched from outside the page.
  static const std::regex kReference("(src|href)\\s*=\\s*[\"']?([^\"' >]*)");
  for (std::sregex_iterator r(page.begin(), page.end(), kReference), e; r != e; ++r) {
    std::string target = (*r)[2];
    EXPECT_TRUE(target.rfind("#", 0) == 0 || target.rfind("data:", 0) == 0) << target;
  }
  for (const char *outside : {"url(", "@import", "<script", "<link", "http:", "https:"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  // The same page on a second run.
  RunResult again = RunQuarnOnFile({"-fasta", "-allowsmall", "-res", "1", "-gaps", "100", "-o",
                                    std::string("html=") + kBigName, "-o", "bed=r.bed", "@"},
                                   run.fasta, &run.dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(path), page);
}

TEST(HtmlReport, CharactersThatAreNoTextOfHtmlBecomeReplacementCharacters) {
  // A control byte, DEL, the C1 control U+0085 and the noncharacters
  // U+FDD0 and U+1FFFF; the letter e with acute accent stays.
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-o", "html=h", "@"},
                               ">a\x01" "b\x7f" "c\xc2\x85" "d\xef\xb7\x90" "e\xf0\x9f\xbf\xbf" "f\xc3\xa9\n"
                               "ACGTACGTACGTACGTAC\n",
                               &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string page = ReadFile(dir + "/h");
  EXPECT_NE(page.find("a&#65533;b&#65533;c&#65533;d&#65533;e&#65533;f\xc3\xa9"), std::string::npos);
  for (const char *raw : {"\x01", "\x7f", "\xc2\x85", "\xef\xb7\x90", "\xf0\x9f\xbf\xbf"})
    EXPECT_EQ(page.find(raw), std::string::npos) << static_cast<int>(raw[0] & 0xff);
}

}  // namespace
