// The html report's collection: each sequence, as it ends, is reduced to its
// summary figures, its share of the period spectrum, its map (kept only for
// the largest sequences) and its candidates for the longest repetitions.
#include "output/html/html.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <tuple>

#include "common/params.h"
#include "output/html/html_report.h"

namespace {

ReportData report;

// An argument as a shell would read it back: bare when it holds only
// harmless characters, else in single quotes. A very long one (a -s
// sequence) is cut, and says how long it was.
std::string QuotedArgument(const std::string &arg) {
  constexpr size_t kLongArgument = 200;
  std::string text = arg;
  std::string note;
  if (text.size() > kLongArgument) {
    note = "...(" + std::to_string(text.size()) + " characters)";
    text.resize(kLongArgument / 2);
  }
  bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-+./=:,@%", c) != nullptr;
  });
  if (bare) return text + note;
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted.push_back(c);
  }
  return quoted + "'" + note;
}

// The searched range [first, end) of a sequence of `letters` letters.
void SearchedRange(std::int64_t letters, std::int64_t &first, std::int64_t &end) {
  first = std::min<std::int64_t>(from, letters);
  end = std::max(first, std::min<std::int64_t>(to, letters));
}

// The position bin of the 0-based position `p` of a map of `span` letters
// from `first`, and the first position of bin `b`.
int BinOf(std::int64_t p, std::int64_t first, std::int64_t span, int bins) {
  return static_cast<int>((p - first) * bins / span);
}
std::int64_t BinStart(int b, std::int64_t first, std::int64_t span, int bins) {
  return first + (static_cast<std::int64_t>(b) * span + bins - 1) / bins;
}

// Adds the letters [begin, end) to the bins they fall in, through `add(bin,
// letters)`.
template <typename F>
void SpreadOverBins(std::int64_t begin, std::int64_t end, std::int64_t first, std::int64_t span,
                    int bins, F add) {
  if (end <= begin) return;
  for (int b = BinOf(begin, first, span, bins); b <= BinOf(end - 1, first, span, bins); ++b) {
    std::int64_t lo = std::max(begin, BinStart(b, first, span, bins));
    std::int64_t hi = std::min(end, BinStart(b + 1, first, span, bins));
    if (hi > lo) add(b, hi - lo);
  }
}

// The summary figures of `seq` over the searched range [first, end), and its
// share of the period spectrum. The records are sorted by start, so a union
// is a sweep that remembers how far it has reached.
Coverage Summarize(const SequenceRecords &seq, std::int64_t first, std::int64_t end) {
  Coverage c;
  c.searched = end - first;
  for (const GapSpan &g : seq.gaps)
    c.gapLetters += std::max<std::int64_t>(0, std::min<std::int64_t>(g.end, end) -
                                                  std::max<std::int64_t>(g.begin, first));
  c.reps = static_cast<std::int64_t>(seq.reps.size());
  std::int64_t reach = first;
  std::int64_t classReach[kPeriodClasses];
  std::fill(classReach, classReach + kPeriodClasses, first);
  // Letters covered by the repetitions of error class k or a purer one.
  std::int64_t purerReach[kPurityClasses], purer[kPurityClasses] = {};
  std::fill(purerReach, purerReach + kPurityClasses, first);
  std::map<int, std::int64_t> periodReach;
  auto newLetters = [](std::int64_t &upTo, const RepRecord &rep) {
    std::int64_t fresh = std::max<std::int64_t>(0, rep.end - std::max<std::int64_t>(rep.start - 1, upTo));
    upTo = std::max<std::int64_t>(upTo, rep.end);
    return fresh;
  };
  for (const RepRecord &rep : seq.reps) {
    c.covered += newLetters(reach, rep);
    c.byClass[PeriodClass(rep.period)] += newLetters(classReach[PeriodClass(rep.period)], rep);
    for (int k = PurityClass(ErrorThousandths(rep)); k < kPurityClasses; ++k)
      purer[k] += newLetters(purerReach[k], rep);
    auto [at, added] = periodReach.emplace(rep.period, first);
    PeriodSum &sum = report.spectrum[rep.period];
    sum.covered += newLetters(at->second, rep);
    sum.reps += 1;
    report.maxPeriod = std::max(report.maxPeriod, rep.period);
  }
  for (int k = 0; k < kPurityClasses; ++k) c.byPurity[k] = purer[k] - (k > 0 ? purer[k - 1] : 0);
  return c;
}

SequenceMap MakeMap(const SequenceRecords &seq, std::int64_t first, const Coverage &coverage) {
  SequenceMap map;
  map.name = seq.name;
  map.index = report.sequences;
  map.letters = seq.letters;
  map.first = first;
  map.coverage = coverage;
  std::int64_t span = coverage.searched;
  if (span == 0) return map;
  map.bins = static_cast<int>(std::min<std::int64_t>(kMapBins, span));
  map.gapBins.assign(static_cast<size_t>(map.bins), 0);
  for (const GapSpan &g : seq.gaps)
    SpreadOverBins(std::max<std::int64_t>(g.begin, first), std::min<std::int64_t>(g.end, first + span),
                   first, span, map.bins,
                   [&](int b, std::int64_t n) { map.gapBins[static_cast<size_t>(b)] += n; });
  map.binned = seq.reps.size() > static_cast<size_t>(kMaxMarks);
  for (const RepRecord &rep : seq.reps) {
    map.maxPeriod = std::max(map.maxPeriod, rep.period);
    int error = ErrorThousandths(rep);
    if (!map.binned) {
      map.marks.push_back({rep.start, rep.end, rep.period, error});
      continue;
    }
    int row = PeriodRow(rep.period);
    SpreadOverBins(rep.start - 1, rep.end, first, span, map.bins, [&](int b, std::int64_t n) {
      DensityCell &cell = map.cells[b * 256 + row];
      cell.letters += n;
      cell.errorWeight += n * error;
    });
  }
  return map;
}

// Keeps the map of the sequence when it is among the kMaxMaps largest so far
// (by letters; of equal ones the earlier); the sequence it displaces, or the
// sequence itself, goes to the summed row.
void KeepMap(const SequenceRecords &seq, std::int64_t first, const Coverage &coverage) {
  auto smaller = [](const SequenceMap &a, const SequenceMap &b) {
    return std::make_tuple(a.letters, -a.index) < std::make_tuple(b.letters, -b.index);
  };
  std::vector<SequenceMap> &maps = report.maps;
  if (maps.size() == static_cast<size_t>(kMaxMaps)) {
    auto least = std::min_element(maps.begin(), maps.end(), smaller);
    if (least->letters >= seq.letters) {
      report.rest.Add(coverage);
      report.restSequences += 1;
      return;
    }
    report.rest.Add(least->coverage);
    report.restSequences += 1;
    maps.erase(least);
  }
  maps.push_back(MakeMap(seq, first, coverage));
}

// Offers the repetitions of `seq` to the longest ones: longest first, then
// in input order.
void OfferLongest(const SequenceRecords &seq) {
  std::vector<LongRep> &longest = report.longest;
  auto before = [](const LongRep &a, const LongRep &b) {
    return std::make_tuple(-a.rep.length, a.index, a.rep.start, a.rep.period) <
           std::make_tuple(-b.rep.length, b.index, b.rep.start, b.rep.period);
  };
  for (const RepRecord &rep : seq.reps) {
    if (longest.size() == static_cast<size_t>(kLongest) && rep.length <= longest.back().rep.length)
      continue;
    LongRep candidate{seq.name, report.sequences, rep};
    longest.insert(std::upper_bound(longest.begin(), longest.end(), candidate, before), candidate);
    if (longest.size() > static_cast<size_t>(kLongest)) longest.pop_back();
  }
}

}  // namespace

int PeriodClass(int period) {
  if (period <= 6) return 0;
  if (period <= 50) return 1;
  if (period <= 500) return 2;
  return 3;
}

int PurityClass(int errorThousandths) {
  if (errorThousandths <= 0) return 0;
  if (errorThousandths <= 50) return 1;
  if (errorThousandths <= 150) return 2;
  return 3;
}

int PeriodRow(int period) {
  // The small epsilon keeps the exact powers of two on their own row.
  return static_cast<int>(std::floor(kRowsPerOctave * std::log2(static_cast<double>(period)) + 1e-9));
}

void Coverage::Add(const Coverage &other) {
  searched += other.searched;
  gapLetters += other.gapLetters;
  reps += other.reps;
  covered += other.covered;
  for (int k = 0; k < kPeriodClasses; ++k) byClass[k] += other.byClass[k];
  for (int k = 0; k < kPurityClasses; ++k) byPurity[k] += other.byPurity[k];
}

const ReportData &ReportAggregates() { return report; }

void NoteRunForReport(const std::vector<std::string> &arguments, const char *input) {
  report.commandLine.clear();
  for (const std::string &arg : arguments) {
    if (!report.commandLine.empty()) report.commandLine.push_back(' ');
    report.commandLine += QuotedArgument(arg);
  }
  report.input = input != nullptr ? input : "";
}

void ResetHtmlReport() { report = ReportData{}; }

void WriteHtmlSequence(FILE *, const SequenceRecords &seq) {
  std::int64_t first, end;
  SearchedRange(seq.letters, first, end);
  Coverage coverage = Summarize(seq, first, end);
  report.total.Add(coverage);
  KeepMap(seq, first, coverage);
  OfferLongest(seq);
  report.sequences += 1;
}
