// The html report's page: the summary, the period spectrum, a map per large
// sequence and the longest repetitions, as HTML with inline SVG drawn here.
// Nothing on the page refers to anything outside it, and nothing on it
// depends on when or where it was written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/fatal.h"
#include "common/xml_text.h"
#include "common/params.h"
#include "output/formats.h"
#include "output/html/html.h"
#include "output/html/html_report.h"

namespace {

// The drawing area shared by the pictures: an SVG kWidth wide whose plot
// starts kLeft from its left edge and is kPlotWidth wide.
constexpr double kWidth = 1320;
constexpr double kLeft = 72;
constexpr double kPlotWidth = 1228;
constexpr double kMapTop = 8;
constexpr double kMapHeight = 190;
constexpr double kSpectrumTop = 24;
constexpr double kSpectrumHeight = 260;

// Error rate classes (upper bound in thousandths, inclusive) and colours.
struct ErrorClass {
  int upTo;
  const char *colour;
  const char *label;
};
const ErrorClass kErrorClasses[] = {
    {0, "#253494", "0 (exact)"},        {50, "#2c7fb8", "up to 0.050"},
    {100, "#1ea59a", "up to 0.100"},    {150, "#e0a100", "up to 0.150"},
    {200, "#f03b20", "up to 0.200"},    {INT_MAX, "#a50026", "above 0.200"},
};

const char *ErrorColour(int thousandths) {
  for (const ErrorClass &c : kErrorClasses)
    if (thousandths <= c.upTo) return c.colour;
  return kErrorClasses[0].colour;
}

// The largest period of each class but the last.
const int kClassBounds[kPeriodClasses - 1] = {6, 50, 500};
const char *const kClassNames[kPeriodClasses] = {"1&#8211;6", "7&#8211;50", "51&#8211;500",
                                                 "above 500"};
const char *const kPurityNames[kPurityClasses] = {"exact", "up to 0.050", "up to 0.150",
                                                  "above 0.150"};

// Whether the character of `length` bytes at `s`, one of XML, is no text of
// HTML: DEL, the controls U+0080 to U+009F, or a noncharacter (U+FDD0 to
// U+FDEF, and the last two of every plane).
bool NoHtmlText(const unsigned char *s, int length) {
  switch (length) {
    case 1: return s[0] == 0x7f;
    case 2: return s[0] == 0xc2 && s[1] <= 0x9f;
    case 3: return s[0] == 0xef && s[1] == 0xb7 && s[2] >= 0x90 && s[2] <= 0xaf;
    default: return (s[1] & 0x0f) == 0x0f && s[2] == 0xbf && s[3] >= 0xbe;
  }
}

// `text` for an HTML text or attribute value (and for the SVG read as XML):
// markup characters escaped, bytes that are no character and characters
// that are no text of HTML as U+FFFD.
std::string Escaped(const std::string &text) {
  std::string out;
  const auto *s = reinterpret_cast<const unsigned char *>(text.c_str());
  size_t i = 0;
  while (i < text.size()) {
    int length = XmlCharLength(s + i);
    if (length < 0 || NoHtmlText(s + i, length)) {
      out += "&#65533;";
      i += static_cast<size_t>(length < 0 ? -length : length);
      continue;
    }
    switch (s[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.append(text, i, static_cast<size_t>(length));
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

// 1234567 as "1,234,567".
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

// part / whole as a percentage with two decimals, halves rounded up.
std::string Percent(std::int64_t part, std::int64_t whole) {
  if (whole <= 0) return "&#8211;";
  std::int64_t hundredths = (2 * 10000 * part + whole) / (2 * whole);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld%%", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

// A letter count with its unit, for axis labels: 0, 500, 20 kb, 1.5 Mb.
std::string LengthLabel(double letters) {
  char text[32];
  if (letters >= 1e6)
    std::snprintf(text, sizeof text, "%g Mb", letters / 1e6);
  else if (letters >= 1e3)
    std::snprintf(text, sizeof text, "%g kb", letters / 1e3);
  else
    std::snprintf(text, sizeof text, "%g", letters);
  return text;
}

// A step of 1, 2 or 5 times a power of ten giving at most `ticks` steps over `span`.
double NiceStep(double span, int ticks) {
  double step = 1;
  while (span / step > ticks) {
    if (span / (step * 2) <= ticks) return step * 2;
    if (span / (step * 5) <= ticks) return step * 5;
    step *= 10;
  }
  return step;
}

// Decades of a log axis that reaches beyond `value` (at least one).
int Decades(double value) {
  int d = 1;
  while (std::pow(10.0, d) <= value) ++d;
  return d;
}

// A log axis of `decades` decades from 1 over `length` pixels.
double LogPosition(double value, int decades, double length) {
  return length * std::log10(std::max(value, 1.0)) / decades;
}

// Power-of-ten labels of a log axis: 1, 10, 100, 1k, 10k, ...
std::string DecadeLabel(int d) {
  static const char *const kLabels[] = {"1", "10", "100", "1k", "10k", "100k", "1M", "10M", "100M", "1G"};
  return d < 10 ? kLabels[d] : "1e" + std::to_string(d);
}

// An SVG line of class `cls`.
void Line(FILE *out, const char *cls, double x1, double y1, double x2, double y2) {
  std::fprintf(out, "<line class=\"%s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", cls,
               x1, y1, x2, y2);
}

// An SVG text of class `cls` anchored at `anchor` (start, middle, end).
void Text(FILE *out, const char *cls, double x, double y, const char *anchor, const std::string &text) {
  std::fprintf(out, "<text class=\"%s\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\">%s</text>\n", cls, x,
               y, anchor, text.c_str());
}

// The vertical log axis of a plot [top, top + height): decades with labels
// and grid lines, minor ticks between.
void WriteLogYAxis(FILE *out, int decades, double top, double height, const char *title) {
  for (int d = 0; d <= decades; ++d) {
    double y = top + height - LogPosition(std::pow(10.0, d), decades, height);
    Line(out, "grid", kLeft, y, kLeft + kPlotWidth, y);
    Text(out, "tick", kLeft - 6, y + 4, "end", DecadeLabel(d));
    if (d == decades) break;
    for (int m = 2; m <= 9; ++m) {
      double ym = top + height - LogPosition(m * std::pow(10.0, d), decades, height);
      Line(out, "axis", kLeft - 3, ym, kLeft, ym);
    }
  }
  std::fprintf(out,
               "<text class=\"label\" transform=\"translate(14 %.1f) rotate(-90)\" "
               "text-anchor=\"middle\">%s</text>\n",
               top + height / 2, title);
  Line(out, "axis", kLeft, top, kLeft, top + height);
}

// The style of the page: system fonts only.
const char kStyle[] =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:1340px}\n"
    "h1{font-size:22px}h2{font-size:18px;margin-top:32px;border-bottom:1px solid #ccc}\n"
    "h3{font-size:15px;margin:18px 0 2px 0}\n"
    "table{border-collapse:collapse;font-size:13px}\n"
    "th,td{border:1px solid #ccc;padding:3px 7px}th{background:#f2f2f2}\n"
    "td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "td.unit{font-family:monospace;word-break:break-all;max-width:420px}\n"
    "tr.sum td{font-weight:bold;background:#fafafa}\n"
    "code{background:#f5f5f5;padding:2px 4px;word-break:break-all}\n"
    ".note{font-size:13px;color:#555;margin:2px 0}\n"
    "svg{display:block}\n"
    "svg .grid{stroke:#e4e4e4;stroke-width:1}\n"
    "svg .axis{stroke:#555;stroke-width:1}\n"
    "svg .bound{stroke:#999;stroke-width:1;stroke-dasharray:4 3}\n"
    "svg text{font-family:sans-serif;fill:#333}\n"
    "svg .tick{font-size:11px}svg .label{font-size:12px}\n";

// The rows of the tables by sequence, through `row(name, coverage, sum)`:
// each sequence with a map, the others summed in one row, and the total
// when there are several sequences.
template <typename F>
void ForEachSequenceRow(const ReportData &r, F row) {
  for (const SequenceMap &m : r.maps)
    row("<a href=\"#map" + std::to_string(m.index) + "\">" + Escaped(m.name) + "</a>", m.coverage,
        false);
  if (r.restSequences > 0)
    row(Grouped(r.restSequences) + " other sequence" + (r.restSequences == 1 ? "" : "s") +
            " (no map)",
        r.rest, false);
  if (r.sequences > 1) row("total", r.total, true);
}

// The rest of a table by sequence after its first header row: the names
// of its classes, then a row per sequence through `row`.
template <size_t N, typename F>
void ClassesAndRows(FILE *out, const ReportData &r, const char *const (&names)[N], F row) {
  std::fputs("<tr>", out);
  for (const char *name : names) std::fprintf(out, "<th>%s</th>", name);
  std::fputs("</tr>\n", out);
  ForEachSequenceRow(r, row);
  std::fputs("</table>\n", out);
}

// A row's first cell, the sequence `name`.
void StartRow(FILE *out, const std::string &name, bool sum) {
  std::fprintf(out, "<tr%s><td>%s</td>", sum ? " class=\"sum\"" : "", name.c_str());
}

// A cell of `letters` with their share of `searched`.
void LettersCell(FILE *out, std::int64_t letters, std::int64_t searched) {
  std::fprintf(out, "<td class=\"n\">%s (%s)</td>", Grouped(letters).c_str(),
               Percent(letters, searched).c_str());
}

void WriteSummaryRow(FILE *out, const std::string &name, const Coverage &c, bool sum) {
  StartRow(out, name, sum);
  std::fprintf(out, "<td class=\"n\">%s</td>", Grouped(c.searched).c_str());
  if (gapLength > 0) std::fprintf(out, "<td class=\"n\">%s</td>", Grouped(c.gapLetters).c_str());
  std::fprintf(out, "<td class=\"n\">%s</td><td class=\"n\">%s</td><td class=\"n\">%s</td>",
               Grouped(c.reps).c_str(), Grouped(c.covered).c_str(),
               Percent(c.covered, c.searched).c_str());
  for (std::int64_t letters : c.byClass) LettersCell(out, letters, c.searched);
  std::fputs("</tr>\n", out);
}

void WriteSummary(FILE *out, const ReportData &r) {
  std::fputs("<h2 id=\"summary\">Summary</h2>\n", out);
  std::fprintf(out, "<p>Command line: <code>%s</code></p>\n", Escaped(r.commandLine).c_str());
  if (r.input.empty())
    std::fputs("<p>Input: the sequence given with <code>-s</code></p>\n", out);
  else
    std::fprintf(out, "<p>Input: <code>%s</code> (%d sequence%s)</p>\n", Escaped(r.input).c_str(),
                 r.sequences, r.sequences == 1 ? "" : "s");
  std::string range = "the whole of each sequence";
  if (from > 0 || toWasSpecified)
    range = "positions " + Grouped(from + 1) + " to " +
            (toWasSpecified ? Grouped(to) : std::string("the end")) +
            " of each sequence (-from/-to)";
  std::fprintf(out, "<p class=\"note\">Letters searched: %s.", range.c_str());
  if (gapLength > 0)
    std::fprintf(out,
                 " Gaps are runs of at least %s N's (-gaps); their letters are counted among the "
                 "letters searched and shown apart.",
                 Grouped(gapLength).c_str());
  std::fputs(
      " Covered letters are the union of the repetitions (each letter once, however many "
      "repetitions hold it), in total and per period class; shares are of the letters "
      "searched.</p>\n",
      out);
  std::fputs("<table>\n<tr><th rowspan=\"2\">sequence</th><th rowspan=\"2\">letters searched</th>",
             out);
  if (gapLength > 0) std::fputs("<th rowspan=\"2\">in gaps</th>", out);
  std::fputs(
      "<th rowspan=\"2\">repetitions</th><th rowspan=\"2\">letters covered</th>"
      "<th rowspan=\"2\">share covered</th><th colspan=\"4\">letters covered by period</th></tr>\n",
      out);
  ClassesAndRows(out, r, kClassNames, [out](const std::string &name, const Coverage &c, bool sum) {
    WriteSummaryRow(out, name, c, sum);
  });
}

// How pure the covered letters are: each in the class of the purest
// repetition that holds it, so that pure arrays and low-complexity
// stretches of the same coverage tell apart.
void WritePurity(FILE *out, const ReportData &r) {
  std::fputs(
      "<h2 id=\"purity\">Coverage by error rate</h2>\n"
      "<p class=\"note\">The letters covered, each counted once in the class of the purest "
      "repetition that holds it (error rates as listed), so that the classes add up to the "
      "letters covered; shares are of the letters searched.</p>\n"
      "<table>\n<tr><th rowspan=\"2\">sequence</th><th rowspan=\"2\">letters covered</th>"
      "<th colspan=\"4\">letters covered by error rate</th></tr>\n",
      out);
  ClassesAndRows(out, r, kPurityNames, [out](const std::string &name, const Coverage &c, bool sum) {
    StartRow(out, name, sum);
    LettersCell(out, c.covered, c.searched);
    for (std::int64_t letters : c.byPurity) LettersCell(out, letters, c.searched);
    std::fputs("</tr>\n", out);
  });
}

void WriteSpectrum(FILE *out, const ReportData &r) {
  std::fputs("<h2 id=\"spectrum\">Period spectrum</h2>\n", out);
  if (r.spectrum.empty()) {
    std::fputs("<p>No repetition was listed.</p>\n", out);
    return;
  }
  std::fputs(
      "<p class=\"note\">One bar per period: the letters covered by the repetitions of that "
      "period (their union), over all sequences; both axes logarithmic. Hover over a bar for its "
      "figures.</p>\n",
      out);
  std::int64_t most = 0;
  for (const auto &[period, sum] : r.spectrum) most = std::max(most, sum.covered);
  int xDecades = Decades(r.maxPeriod);
  int yDecades = Decades(static_cast<double>(most));
  double bottom = kSpectrumTop + kSpectrumHeight;
  double height = bottom + 40;
  std::fprintf(out,
               "<svg width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
               "aria-label=\"period spectrum\">\n",
               kWidth, height, kWidth, height);
  WriteLogYAxis(out, yDecades, kSpectrumTop, kSpectrumHeight, "letters covered");
  // Period 1 sits a little right of the letters axis, so that its bar shows whole.
  constexpr double kPad = 10;
  auto x = [&](double period) {
    return kLeft + kPad + LogPosition(period, xDecades, kPlotWidth - kPad);
  };
  // The period classes of the summary.
  for (int bound : kClassBounds) {
    if (bound >= std::pow(10.0, xDecades)) break;
    Line(out, "bound", x(bound + 0.5), kSpectrumTop - 14, x(bound + 0.5), bottom);
  }
  double classStart = 1;
  for (int k = 0; k < kPeriodClasses; ++k) {
    double classEnd = std::pow(10.0, xDecades);
    if (k < kPeriodClasses - 1) classEnd = std::min(classEnd, kClassBounds[k] + 0.5);
    if (classStart < classEnd)
      Text(out, "label", (x(classStart) + x(classEnd)) / 2, kSpectrumTop - 8, "middle",
           std::string("periods ") + kClassNames[k]);
    classStart = classEnd;
  }
  for (const auto &[period, sum] : r.spectrum) {
    double width = std::clamp(0.7 * (x(period + 1) - x(period)), 2.0, 12.0);
    double top = bottom - LogPosition(static_cast<double>(sum.covered), yDecades, kSpectrumHeight);
    // A covered letter count of 1 sits on the axis: show it as a short stub.
    top = std::min(top, bottom - 2);
    std::fprintf(out,
                 "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#3a6ea5\">"
                 "<title>period %d: %s letters covered, %s repetition%s</title></rect>\n",
                 x(period) - width / 2, top, width, bottom - top, period,
                 Grouped(sum.covered).c_str(), Grouped(sum.reps).c_str(), sum.reps == 1 ? "" : "s");
  }
  // The period axis.
  Line(out, "axis", kLeft, bottom, kLeft + kPlotWidth, bottom);
  for (int d = 0; d <= xDecades; ++d) {
    double px = x(std::pow(10.0, d));
    Line(out, "axis", px, bottom, px, bottom + 6);
    Text(out, "tick", px, bottom + 18, "middle", DecadeLabel(d));
    if (d == xDecades) break;
    for (int m = 2; m <= 9; ++m) {
      double pm = x(m * std::pow(10.0, d));
      Line(out, "axis", pm, bottom, pm, bottom + 3);
    }
  }
  Text(out, "label", kLeft + kPlotWidth / 2, bottom + 34, "middle", "period");
  std::fputs("</svg>\n", out);
}

// The legend of the maps: the colours of the error rates, the gap shade and
// how a binned map reads.
void WriteMapLegend(FILE *out) {
  std::fputs(
      "<svg width=\"1320\" height=\"26\" viewBox=\"0 0 1320 26\" role=\"img\" "
      "aria-label=\"legend of the maps\">\n"
      "<text class=\"label\" x=\"0\" y=\"18\">error rate:</text>\n",
      out);
  double x = 76;
  for (const ErrorClass &c : kErrorClasses) {
    std::fprintf(out,
                 "<rect x=\"%.0f\" y=\"6\" width=\"14\" height=\"14\" fill=\"%s\"/>"
                 "<text class=\"label\" x=\"%.0f\" y=\"18\">%s</text>\n",
                 x, c.colour, x + 19, c.label);
    x += 122;
  }
  std::fprintf(out,
               "<rect x=\"%.0f\" y=\"6\" width=\"14\" height=\"14\" fill=\"#000\" "
               "fill-opacity=\"0.3\"/><text class=\"label\" x=\"%.0f\" y=\"18\">gap (-gaps)</text>\n",
               x + 10, x + 29);
  std::fputs(
      "</svg>\n"
      "<p class=\"note\">A map with few repetitions draws each one as a bar from its first to its "
      "last letter at the height of its period. A map with many bins them: each cell is a "
      "stretch of the sequence and a quarter octave of periods, its colour the mean error rate "
      "of the letters in it and its opacity the letters of repetitions in it, on a log scale from "
      "one letter (faint) to the fullest cell of the map (solid). Hover over a bar for its "
      "figures (a cell has none, to keep the page small). The period axis is logarithmic and "
      "the same on every map.</p>\n",
      out);
}

void WriteGapShades(FILE *out, const SequenceMap &m, double top) {
  int b = 0;
  while (b < m.bins) {
    if (m.gapBins[static_cast<size_t>(b)] == 0) {
      ++b;
      continue;
    }
    int e = b;
    while (e < m.bins && m.gapBins[static_cast<size_t>(e)] > 0) ++e;
    std::int64_t letters = 0;
    for (int i = b; i < e; ++i) letters += m.gapBins[static_cast<size_t>(i)];
    double x0 = kLeft + kPlotWidth * b / m.bins;
    double x1 = kLeft + kPlotWidth * e / m.bins;
    std::fprintf(out,
                 "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#000\" "
                 "fill-opacity=\"0.3\"><title>gap letters: %s</title></rect>\n",
                 x0, top, std::max(1.0, x1 - x0), kMapHeight, Grouped(letters).c_str());
    b = e;
  }
}

// The cells of a binned map. A page of many dense maps must stay small, so
// the cells carry no figures of their own and are drawn as few bytes each:
// in a frame whose unit is one position bin across and one period row up
// (row r from -(r + 1) to -r above the position axis), one path per colour
// and opacity, each cell a unit square moved to from the one before, cells
// of one style side by side one rectangle. The top row is cut at the top
// of the plot. The colour is the mean error rate of the cell's letters, the
// opacity its letters on a log scale from one letter to the fullest cell of
// the map.
void WriteCells(FILE *out, const SequenceMap &m, int decades) {
  std::int64_t fullest = 1;
  for (const auto &[key, cell] : m.cells) fullest = std::max(fullest, cell.letters);
  std::map<std::string, std::vector<std::pair<int, int>>> byStyle;  // (row, bin) by fill
  for (const auto &[key, cell] : m.cells) {
    double opacity = 0.15 + 0.85 * std::log(static_cast<double>(cell.letters)) /
                                std::log(static_cast<double>(fullest) + 1);
    int error = static_cast<int>((cell.errorWeight + cell.letters / 2) / cell.letters);
    char style[64];
    std::snprintf(style, sizeof style, "fill=\"%s\" fill-opacity=\"%.2f\"", ErrorColour(error),
                  opacity);
    byStyle[style].emplace_back(key % 256, key / 256);
  }
  // Rows of the whole period axis: kRowsPerOctave per octave.
  double rows = kRowsPerOctave * decades / std::log10(2.0);
  std::fprintf(out, "<g transform=\"translate(%.1f %.1f) scale(%.6f %.6f)\">\n", kLeft,
               kMapTop + kMapHeight, kPlotWidth / m.bins, kMapHeight / rows);
  for (auto &[style, cells] : byStyle) {
    std::sort(cells.begin(), cells.end());
    std::string d;
    int atBin = 0, atRow = 0;  // the cell moved to last; a first relative move is absolute
    for (size_t i = 0; i < cells.size();) {
      auto [row, bin] = cells[i];
      size_t next = i + 1;
      while (next < cells.size() && cells[next] == std::make_pair(row, bin + static_cast<int>(next - i)))
        ++next;
      int width = static_cast<int>(next - i);
      char height[32] = "1";
      if (row + 1 > rows) std::snprintf(height, sizeof height, "%.3f", rows - row);
      char step[96];
      std::snprintf(step, sizeof step, "m%d %dh%dv-%sh-%dz", bin - atBin, atRow - row, width,
                    height, width);
      d += step;
      atBin = bin;
      atRow = row;
      i = next;
    }
    std::fprintf(out, "<path %s d=\"%s\"/>\n", style.c_str(), d.c_str());
  }
  std::fputs("</g>\n", out);
}

void WriteMap(FILE *out, const SequenceMap &m, int decades) {
  const Coverage &c = m.coverage;
  std::fprintf(out, "<h3 id=\"map%d\">%s</h3>\n", m.index, Escaped(m.name).c_str());
  std::int64_t span = c.searched;
  std::fprintf(out, "<p class=\"note\">%s letters searched (positions %s to %s), %s repetition%s",
               Grouped(span).c_str(), Grouped(m.first + (span > 0 ? 1 : 0)).c_str(),
               Grouped(m.first + span).c_str(), Grouped(c.reps).c_str(), c.reps == 1 ? "" : "s");
  if (m.binned)
    std::fprintf(out, ", binned in stretches of about %s letters.</p>\n",
                 Grouped((span + m.bins - 1) / m.bins).c_str());
  else
    std::fputs(", each drawn.</p>\n", out);
  if (span == 0) return;
  double bottom = kMapTop + kMapHeight;
  double height = bottom + 38;
  std::fprintf(out,
               "<svg width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
               "aria-label=\"map of %s\">\n",
               kWidth, height, kWidth, height, Escaped(m.name).c_str());
  WriteLogYAxis(out, decades, kMapTop, kMapHeight, "period");
  WriteGapShades(out, m, kMapTop);
  auto x = [&](double position) { return kLeft + kPlotWidth * (position - m.first) / span; };
  auto y = [&](double period) { return bottom - LogPosition(period, decades, kMapHeight); };
  if (m.binned) {
    WriteCells(out, m, decades);
  } else {
    // Longer repetitions first, so that short ones stay visible on top.
    std::vector<Mark> marks = m.marks;
    std::stable_sort(marks.begin(), marks.end(), [](const Mark &a, const Mark &b) {
      return a.end - a.start > b.end - b.start;
    });
    for (const Mark &mark : marks) {
      double x0 = x(mark.start - 1);
      double w = std::max(2.0, x(mark.end) - x0);
      double yc = std::clamp(y(mark.period), kMapTop + 2.5, bottom - 2.5);
      std::fprintf(out,
                   "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"5\" fill=\"%s\">"
                   "<title>%s&#8211;%s, period %d, error rate %.3f</title></rect>\n",
                   std::min(x0, kLeft + kPlotWidth - w), yc - 2.5, w, ErrorColour(mark.errorThousandths),
                   Grouped(mark.start).c_str(), Grouped(mark.end).c_str(), mark.period,
                   mark.errorThousandths / 1000.0);
    }
  }
  // The position axis.
  Line(out, "axis", kLeft, bottom, kLeft + kPlotWidth, bottom);
  double step = NiceStep(static_cast<double>(span), 10);
  for (double t = std::ceil(m.first / step) * step; t <= m.first + span; t += step) {
    Line(out, "axis", x(t), bottom, x(t), bottom + 5);
    Text(out, "tick", x(t), bottom + 17, "middle", LengthLabel(t));
  }
  Text(out, "label", kLeft + kPlotWidth / 2, bottom + 32, "middle", "position");
  std::fputs("</svg>\n", out);
}

void WriteMaps(FILE *out, const ReportData &r) {
  std::fputs("<h2 id=\"maps\">Maps</h2>\n", out);
  if (r.maps.empty()) {
    std::fputs("<p>No sequence was read.</p>\n", out);
    return;
  }
  if (r.restSequences > 0)
    std::fprintf(out,
                 "<p class=\"note\">The %d largest sequences; the %s others are summed in the "
                 "summary table.</p>\n",
                 kMaxMaps, Grouped(r.restSequences).c_str());
  WriteMapLegend(out);
  int decades = Decades(r.maxPeriod);
  for (const SequenceMap &m : r.maps) WriteMap(out, m, decades);
}

void WriteLongest(FILE *out, const ReportData &r) {
  std::fprintf(out, "<h2 id=\"longest\">The %d longest repetitions</h2>\n", kLongest);
  if (r.longest.empty()) {
    std::fputs("<p>No repetition was listed.</p>\n", out);
    return;
  }
  // Repetitions with insertions and deletions add two columns: the
  // alignment score and the indel letters in percent of the alignment's
  // columns (empty for a row without an alignment).
  bool aligned = std::any_of(r.longest.begin(), r.longest.end(),
                             [](const LongRep &l) { return HasAlignment(l.rep); });
  std::fprintf(out,
               "<p class=\"note\">Positions are 1-based and inclusive, as in the listing.%s</p>\n"
               "<table>\n<tr><th>sequence</th><th>start</th><th>end</th><th>length</th>"
               "<th>period</th><th>exponent</th><th>error rate</th>%s<th>unit</th></tr>\n",
               aligned ? " Score and indels, of a repetition with insertions and deletions: the "
                         "score of its alignment to the unit repeated, and its inserted and "
                         "deleted letters in percent of the alignment's columns; its exponent "
                         "is its number of copies."
                       : "",
               aligned ? "<th>score</th><th>indels</th>" : "");
  constexpr size_t kShownUnit = 60;
  for (const LongRep &l : r.longest) {
    const RepRecord &rep = l.rep;
    std::string unit = rep.unit.size() > kShownUnit
                           ? rep.unit.substr(0, kShownUnit) + "&#8230; (" +
                                 Grouped(static_cast<std::int64_t>(rep.unit.size())) + " letters)"
                           : rep.unit;
    std::string alignment;
    if (aligned)
      alignment = HasAlignment(rep) ? "<td class=\"n\">" + Grouped(rep.alignScore) +
                                          "</td><td class=\"n\">" +
                                          std::to_string(IndelPercent(rep)) + " %</td>"
                                    : "<td></td><td></td>";
    std::fprintf(out,
                 "<tr><td>%s</td><td class=\"n\">%s</td><td class=\"n\">%s</td><td class=\"n\">%s</td>"
                 "<td class=\"n\">%d</td><td class=\"n\">%.2f</td><td class=\"n\">%.3f</td>"
                 "%s<td class=\"unit\">%s</td></tr>\n",
                 Escaped(l.sequence).c_str(), Grouped(rep.start).c_str(), Grouped(rep.end).c_str(),
                 Grouped(rep.length).c_str(), rep.period, static_cast<double>(rep.exponent),
                 static_cast<double>(rep.errorRate), alignment.c_str(), unit.c_str());
  }
  std::fputs("</table>\n", out);
}

}  // namespace

void WriteHtmlTail(FILE *out) {
  const ReportData &r = ReportAggregates();
  std::string title = r.input.empty() ? std::string("-s sequence") : Escaped(r.input);
  std::fprintf(out,
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>quarn report: %s</title>\n<style>\n%s</style>\n</head>\n<body>\n"
               "<h1>Tandem repetitions in %s</h1>\n",
               title.c_str(), kStyle, title.c_str());
  WriteSummary(out, r);
  WritePurity(out, r);
  WriteSpectrum(out, r);
  WriteMaps(out, r);
  WriteLongest(out, r);
  std::fputs("<p class=\"note\">Written by quarn " QUARN_VERSION ".</p>\n</body>\n</html>\n", out);
}
