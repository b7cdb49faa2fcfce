// The html report end to end: hand-derived summary figures (unions where
// repetitions overlap, the period classes, the error rate classes, gaps,
// the searched range), the same figures and the cells of a binned map as
// the BED file of the run gives them counted naively, and a page that
// parses, refers to nothing outside itself and is the same on every run,
// whatever the thread count; names whose characters are no text of HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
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

// The share in percent with two decimals, an exact half rounded up as the
// report rounds it, so 970 of 40,000 is 2.43%.
std::string Share(std::int64_t part, std::int64_t whole) {
  std::int64_t hundredths = (20000 * part + whole) / (2 * whole);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld%%", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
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
  // Exact repetitions only (resolution 0).
  EXPECT_EQ(TableRows(Section(page, "purity")),
            (Rows{
                {"r1", "36 (76.60%)", "36 (76.60%)", "0 (0.00%)", "0 (0.00%)", "0 (0.00%)"},
                {"r2", "137 (94.48%)", "137 (94.48%)", "0 (0.00%)", "0 (0.00%)", "0 (0.00%)"},
                {"r3", "1,020 (99.90%)", "1,020 (99.90%)", "0 (0.00%)", "0 (0.00%)", "0 (0.00%)"},
                {"total", "1,193 (98.35%)", "1,193 (98.35%)", "0 (0.00%)", "0 (0.00%)",
                 "0 (0.00%)"},
            }));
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

TEST(HtmlReport, CoverageByErrorRate) {
  // The three records of maxerr_test.cpp at -res 1 -minperiod 3: 12 letters
  // exact (0.000) of 32, 21 letters of 44 at 0.059 and 20 of 50 at 0.067,
  // both above 0.050 and up to 0.150.
  std::string dir;
  RunResult r = RunQuarnOnFile({"-fasta", "-res", "1", "-minperiod", "3", "-o", "html=r.html", "@"},
                               ">pure\nTACCATATCCAGCAGCAGCAGAATGCAAATTC\n"
                               ">stretched\nCTTGCAATCCGTGACTGACTGACTGACTCACTTTAGCGATGCCA\n"
                               ">subst\nGGTCATCGAAGCTTCACTGAACTGAACCGAACTGATTGCAGGATCCATGT\n",
                               &dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TableRows(Section(ReadFile(dir + "/r.html"), "purity")),
            (Rows{
                {"pure", "12 (37.50%)", "12 (37.50%)", "0 (0.00%)", "0 (0.00%)", "0 (0.00%)"},
                {"stretched", "21 (47.73%)", "0 (0.00%)", "0 (0.00%)", "21 (47.73%)", "0 (0.00%)"},
                {"subst", "20 (40.00%)", "0 (0.00%)", "0 (0.00%)", "20 (40.00%)", "0 (0.00%)"},
                {"total", "53 (42.06%)", "12 (9.52%)", "0 (0.00%)", "41 (32.54%)", "0 (0.00%)"},
            }));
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
  run.result = RunQuarnOnFile({"-fasta", "-allowsmall", "-res", "1", "-gaps", "100", "-t", "1", "-o",
                               std::string("html=") + kBigName, "-o", "bed=r.bed", "@"},
                              run.fasta, &run.dir);
  return run;
}

struct Sums {
  std::int64_t reps = 0, covered = 0, byClass[4] = {}, byPurity[4] = {};
};

int PeriodClass(int period) { return period <= 6 ? 0 : period <= 50 ? 1 : period <= 500 ? 2 : 3; }
// Exact, up to 0.050, up to 0.150, above, of a listed error rate.
int PurityClass(const std::string &error) {
  long thousandths = std::lround(std::stod(error) * 1000);
  return thousandths == 0 ? 0 : thousandths <= 50 ? 1 : thousandths <= 150 ? 2 : 3;
}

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
  std::map<std::string, std::vector<int>> purest;  // per letter, the purest class holding it
  std::map<std::pair<std::string, int>, std::vector<char>> byPeriod;
  for (const Row &row : bed) {
    auto &m = marks[row.seq];
    if (m.empty()) m.assign(5, std::vector<char>(40000, 0));
    auto &pure = purest[row.seq];
    if (pure.empty()) pure.assign(40000, 4);
    auto &p = byPeriod[{row.seq, row.period}];
    if (p.empty()) p.assign(40000, 0);
    sums[row.seq].reps += 1;
    spectrum[row.period].second += 1;
    for (int i = row.start; i < row.end; ++i) {
      sums[row.seq].covered += !m[4][i];
      sums[row.seq].byClass[PeriodClass(row.period)] += !m[PeriodClass(row.period)][i];
      spectrum[row.period].first += !p[i];
      m[4][i] = m[PeriodClass(row.period)][i] = p[i] = 1;
      pure[i] = std::min(pure[i], PurityClass(row.error));
    }
  }
  std::set<int> classesMet;
  for (const auto &[seq, letters] : purest)
    for (int k : letters)
      if (k < 4) {
        sums[seq].byPurity[k] += 1;
        classesMet.insert(k);
      }
  ASSERT_GE(classesMet.size(), 3u);  // the run tells the classes apart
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
      for (int k = 0; k < 4; ++k) t->byPurity[k] += s.byPurity[k];
    }
    if (i <= 6) restLetters += 500 + 10 * i;
    totalLetters += 500 + 10 * i;
  }
  expectRow(rows[24], "6 other sequences (no map)", restLetters, 0, rest);
  expectRow(rows[25], "total", totalLetters, 300, total);

  // Coverage by error rate: each covered letter in the purest class that
  // holds it, the same rows.
  auto expectPurity = [&](const std::vector<std::string> &cells, const std::string &name,
                          std::int64_t searched, const Sums &s) {
    std::vector<std::string> want = {name, Grouped(s.covered) + " (" + Share(s.covered, searched) + ")"};
    for (std::int64_t c : s.byPurity) want.push_back(Grouped(c) + " (" + Share(c, searched) + ")");
    EXPECT_EQ(cells, want);
  };
  Rows purity = TableRows(Section(page, "purity"));
  ASSERT_EQ(purity.size(), 26u);
  expectPurity(purity[0], "big", 40000, sums["big"]);
  for (int i = 7; i <= 29; ++i)
    expectPurity(purity[static_cast<size_t>(i - 6)], SmallName(i), 500 + 10 * i, sums[SmallName(i)]);
  expectPurity(purity[24], "6 other sequences (no map)", restLetters, rest);
  expectPurity(purity[25], "total", totalLetters, total);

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

  // The cells of the binned map: each letter of a BED row falls in the
  // position bin letter * 600 / 40,000 and the period row floor(4 log2
  // period); the colour is that of the mean error rate of the cell's
  // letters, and a fuller cell is not fainter.
  struct Cell {
    std::int64_t letters = 0, thousandths = 0;
  };
  std::map<std::pair<int, int>, Cell> cells;  // (bin, row)
  int maxPeriod = 0;
  for (const Row &row : bed) {
    maxPeriod = std::max(maxPeriod, row.period);
    if (row.seq != "big") continue;
    int periodRow = static_cast<int>(std::floor(4 * std::log2(row.period) + 1e-9));
    for (int i = row.start; i < row.end; ++i) {
      Cell &cell = cells[{i * 600 / 40000, periodRow}];
      cell.letters += 1;
      cell.thousandths += std::lround(std::stod(row.error) * 1000);
    }
  }
  auto colour = [](std::int64_t mean) {
    return mean == 0 ? "#253494" : mean <= 50 ? "#2c7fb8" : mean <= 100 ? "#1ea59a"
           : mean <= 150 ? "#e0a100" : mean <= 200 ? "#f03b20" : "#a50026";
  };
  size_t begin = page.find("<h3 id=\"map0\">big</h3>");
  std::string map = page.substr(begin, page.find("</svg>", begin) - begin);
  EXPECT_EQ(map.find("<title>periods"), std::string::npos);  // no figures per cell
  // The frame: one unit per bin across; up, quarter octaves, so that the
  // decades of the period axis span its 190 pixels.
  std::smatch frame;
  ASSERT_TRUE(std::regex_search(map, frame, std::regex(
      "<g transform=\"translate\\(72\\.0 198\\.0\\) scale\\(([0-9.]+) ([0-9.]+)\\)\">")));
  int decades = 1;
  while (std::pow(10.0, decades) <= maxPeriod) ++decades;
  EXPECT_NEAR(std::stod(frame[1]) * 600, 1228, 0.01);
  EXPECT_NEAR(std::stod(frame[2]) * 4 * std::log2(10.0) * decades, 190, 0.01);
  std::map<std::pair<int, int>, std::pair<std::string, double>> drawn;  // colour, opacity
  static const std::regex kPath("<path fill=\"(#[0-9a-f]{6})\" fill-opacity=\"([0-9.]+)\" d=\"([^\"]*)\"/>");
  static const std::regex kStep("m(-?\\d+) (-?\\d+)h(\\d+)v-1h-(\\d+)z");
  for (std::sregex_iterator p(map.begin(), map.end(), kPath), e; p != e; ++p) {
    std::string d = (*p)[3];
    int x = 0, y = 0;
    size_t used = 0;
    for (std::sregex_iterator s(d.begin(), d.end(), kStep); s != e; ++s) {
      EXPECT_EQ(static_cast<size_t>(s->position()), used);
      used += static_cast<size_t>(s->length());
      x += std::stoi((*s)[1]);
      y += std::stoi((*s)[2]);
      EXPECT_EQ((*s)[3], (*s)[4]);
      for (int b = x; b < x + std::stoi((*s)[3]); ++b)
        EXPECT_TRUE(drawn.emplace(std::make_pair(b, -y), std::make_pair((*p)[1], std::stod((*p)[2]))).second);
    }
    EXPECT_EQ(used, d.size()) << d;
  }
  ASSERT_EQ(drawn.size(), cells.size());
  std::vector<std::pair<std::int64_t, double>> opacities;  // letters, opacity
  for (const auto &[at, cell] : cells) {
    auto found = drawn.find(at);
    ASSERT_NE(found, drawn.end()) << at.first << " " << at.second;
    EXPECT_EQ(found->second.first, colour((cell.thousandths + cell.letters / 2) / cell.letters));
    opacities.emplace_back(cell.letters, found->second.second);
  }
  std::sort(opacities.begin(), opacities.end());
  for (size_t i = 1; i < opacities.size(); ++i) EXPECT_GE(opacities[i].second, opacities[i - 1].second);
}

TEST(HtmlReport, ParsesStandsAloneAndRepeats) {
  BigRun run = RunBig();
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::string path = run.dir + "/" + kBigName;
  std::string page = ReadFile(path);
  ASSERT_FALSE(page.empty());
  // The command line, HTML-escaped, the program by its name, -t left out.
  EXPECT_NE(page.find("<p>Command line: <code>quarn -fasta -allowsmall -res 1 -gaps 100 -o "
                      "&#39;html=r&amp;&lt;x&gt;.html&#39; -o bed=r.bed " + run.dir +
                      "/seq.fa</code></p>"),
            std::string::npos);

  // The HTML parser of xmllint knows no SVG element names; anything else it
  // reports is a fault.
  int status = -1;
  std::string errors = RunShell("xmllint --html --noout '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << errors;
  std::stringstream lines(errors);
  static const std::regex kUnknownTag(".*HTML parser error : Tag (svg|g|rect|path|line|text|title) invalid");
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

  // The same page on a second run, with 8 threads, -quiet and the program
  // called by an absolute path: what changes no result is not on it.
  std::remove(path.c_str());
  RunResult again = RunQuarn({"-fasta", "-allowsmall", "-quiet", "-res", "1", "-gaps", "100",
                              "-threads", "8", "-o", std::string("html=") + kBigName, "-o",
                              "bed=r.bed", run.dir + "/seq.fa"},
                             run.dir, "/opt/quarn/bin/quarn");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(path), page);

  // Options are told apart by the walk over the command line, not by
  // their names: a filter file named -quiet stays.
  RunResult named = RunQuarn({"-fasta", "-filter", "-quiet", "-t", "2", "-o", "html=q.html",
                              run.dir + "/seq.fa"},
                             run.dir);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(ReadFile(run.dir + "/q.html")
                .find("<code>quarn -fasta -filter -quiet -o html=q.html " + run.dir + "/seq.fa</code>"),
            std::string::npos);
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
