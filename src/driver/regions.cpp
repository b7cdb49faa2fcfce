#include "driver/regions.h"

#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/random.h"
#include "common/records.h"
#include "common/status.h"
#include "common/streams.h"
#include "common/window.h"
#include "driver/draws.h"
#include "driver/reader.h"
#include "output/catalogs.h"

namespace {

struct Region {
  std::string text;        // as given
  std::string name;        // the record's name: the first word of its name line
  std::int64_t first = 1;  // 1-based, inclusive
  std::int64_t last = -1;  // 1-based, inclusive; -1: to the end of the record
  bool whole = false;      // NAME alone: the whole record, also an empty one
  // Known once its record is found: with an index at start, otherwise when
  // the stream reaches the record.
  bool found = false;
  std::int64_t letters = -1;   // the record's letters (with an index)
  std::int64_t leftOut = 0;    // letters before the first one delivered (with an index)
  // The draws a run over the whole file makes before FROM; -1 while the
  // file is read up to there (without an index).
  std::int64_t draws = -1;
};

// One line of a FASTA index: a record's name, letters, the offset of its
// first letter, and the letters and bytes of each of its lines.
struct IndexLine {
  std::string name;
  std::int64_t letters = 0;
  std::int64_t offset = 0;
  std::int64_t lineLetters = 0;
  std::int64_t lineBytes = 0;
  // The offset just past its last letter.
  std::int64_t End() const {
    if (letters == 0 || lineLetters <= 0) return offset;
    return offset + (letters - 1) / lineLetters * lineBytes + (letters - 1) % lineLetters + 1;
  }
};

std::vector<Region> regions;  // in the order given
// Regions whose records the stream has begun to deliver and the reader of
// the records has not yet started: the stream reads ahead of that reader.
std::deque<std::size_t> delivered;
std::size_t current = 0;  // the region of the record being read
// Whether the draws of the record being read are still to be set to those
// of a run over the whole file, at its first window that draws.
bool drawsPending = false;

// A failure the stream found: its message and status.
struct StreamFailure {
  std::string message;
  int code = 0;
};
StreamFailure failure;

// A region as samtools writes them: NAME, NAME:FROM, NAME:FROM- or
// NAME:FROM-TO, the numbers 1-based and possibly written with commas. The
// name ends at the last ':'. False for anything else.
bool Parse(const char *value, Region &region) {
  region = Region{};
  region.text = value;
  const char *colon = std::strrchr(value, ':');
  if (colon == nullptr) {
    region.name = value;
    region.whole = true;
    return !region.name.empty();
  }
  region.name.assign(value, colon);
  if (region.name.empty()) return false;
  const char *text = colon + 1;
  char *end = nullptr;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  region.first = hts_parse_decimal(text, &end, HTS_PARSE_THOUSANDS_SEP);
  if (end == text || region.first < 1) return false;
  if (*end == '\0') return true;
  if (*end != '-') return false;
  text = end + 1;
  if (*text == '\0') return true;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  region.last = hts_parse_decimal(text, &end, HTS_PARSE_THOUSANDS_SEP);
  return end != text && *end == '\0' && region.last >= region.first;
}

[[noreturn]] void EndOn(const std::string &message, int code, Closing closing) {
  std::fputs(message.c_str(), Err());
  EndRun(code, closing);
}

std::string NoRecordMessage(const Region &region, const char *path) {
  return "Error: -region '" + region.text + "': the input '" + path + "' has no record named '" +
         region.name + "'\n";
}

std::string ShortRecordMessage(const Region &region, std::int64_t letters) {
  return "Error: -region '" + region.text + "': record '" + region.name + "' has " +
         std::to_string(letters) + " letters, fewer than FROM (" + std::to_string(region.first) +
         ")\n";
}

// The first word of a FASTA name line (its '>' left out), as the reader of
// the records and the -o formats take it.
std::string FirstWord(const std::string &line) {
  std::size_t begin = line.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  std::size_t end = line.find_first_of(" \t\r\n", begin);
  return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The region of the record named `name`, not found before; null when no
// region names it.
Region *RegionNamed(const std::string &name) {
  for (Region &r : regions)
    if (!r.found && r.name == name) return &r;
  return nullptr;
}

// Letters read around a range beyond its ends: the N's before it that may
// start a gap, those after it that may complete one, and the flanks of the
// catalogs, as a run over the whole record reads them.
std::int64_t Margin() { return std::max<std::int64_t>(gapLength, LargestCatalogFlank()); }

// ---- Without an index: the whole file, records not named left out.

struct FilterSource {
  FILE *in = nullptr;
  std::vector<char> buffer = std::vector<char>(std::size_t{1} << 18);
  std::size_t at = 0, end = 0;
  enum { Prefix, Name, Keep, Skip, Done } mode = Prefix;
  std::string pending;  // bytes to deliver before any other: a name line
  std::size_t pendingAt = 0;
  Region *region = nullptr;  // the record being delivered
  std::int64_t letters = 0;  // ... and its letters so far
  const char *path = "";
  // The draws of every record read, delivered or not, as a run over the
  // whole file makes them; made once the run's parameters are set.
  std::optional<DrawCounter> draws;
};
FilterSource filter;

// The end of a record delivered: false, with the failure noted, when it
// is shorter than the region's FROM.
bool RecordEnded(FilterSource &f) {
  if (f.region == nullptr || f.region->whole || f.letters >= f.region->first) return true;
  failure = {ShortRecordMessage(*f.region, f.letters), status::kRegionRange};
  return false;
}

// The end of a record read, delivered or not: its region knows its draws.
void DrawsEnded(FilterSource &f) {
  if (!f.draws) return;
  f.draws->EndSequence();
  if (f.region != nullptr) f.region->draws = f.draws->Watched();
}

// A name line is complete (without its line end at the end of the file).
void NameEnded(FilterSource &f) {
  f.region = RegionNamed(FirstWord(f.pending.substr(1)));
  if (!f.draws) f.draws.emplace(DrawCounter::RunRules(true));
  f.draws->StartSequence(f.region != nullptr ? f.region->first - 1 : -1);
  if (f.region == nullptr) {
    f.pending.clear();
    f.mode = FilterSource::Skip;
    return;
  }
  f.region->found = true;
  delivered.push_back(static_cast<std::size_t>(f.region - regions.data()));
  f.letters = 0;
  f.pendingAt = 0;
  f.mode = FilterSource::Keep;
}

// The end of the file: false, with the failure noted, when a region's
// record was not met.
bool FileEnded(FilterSource &f) {
  if (f.mode == FilterSource::Name) NameEnded(f);
  DrawsEnded(f);
  if (f.mode == FilterSource::Keep && !RecordEnded(f)) return false;
  f.mode = FilterSource::Done;
  for (const Region &r : regions)
    if (!r.found) {
      failure = {NoRecordMessage(r, f.path), status::kRegionName};
      return false;
    }
  return true;
}

ssize_t ReadFiltered(void *cookie, char *out, std::size_t size) {
  FilterSource &f = *static_cast<FilterSource *>(cookie);
  std::size_t done = 0;
  auto fail = [&]() -> ssize_t {
    if (done > 0) return static_cast<ssize_t>(done);
    errno = EIO;
    return -1;
  };
  if (failure.code != 0) return fail();
  while (done < size && f.mode != FilterSource::Done) {
    if (f.pendingAt < f.pending.size() && f.mode == FilterSource::Keep) {
      std::size_t n = std::min(size - done, f.pending.size() - f.pendingAt);
      std::memcpy(out + done, f.pending.data() + f.pendingAt, n);
      f.pendingAt += n;
      done += n;
      continue;
    }
    if (f.at == f.end) {
      f.at = 0;
      f.end = std::fread(f.buffer.data(), 1, f.buffer.size(), f.in);
      if (f.end == 0) {
        // A read error of the file is the reader's to report.
        if (std::ferror(f.in)) {
          errno = EIO;
          return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        if (!FileEnded(f)) return fail();
        break;
      }
    }
    const char *from = f.buffer.data() + f.at;
    const std::size_t avail = f.end - f.at;
    if (f.mode == FilterSource::Name) {
      const char *line = static_cast<const char *>(std::memchr(from, '\n', avail));
      std::size_t n = line == nullptr ? avail : static_cast<std::size_t>(line - from) + 1;
      f.pending.append(from, n);
      f.at += n;
      if (line != nullptr) NameEnded(f);
      continue;
    }
    // Any '>' starts a record, as for the reader of the records.
    const char *mark = static_cast<const char *>(std::memchr(from, '>', avail));
    std::size_t n = mark == nullptr ? avail : static_cast<std::size_t>(mark - from);
    if (f.mode == FilterSource::Skip) {
      if (f.draws) f.draws->Text(from, n);
      f.at += n;
    } else {
      n = std::min(n, size - done);
      if (f.draws && f.mode == FilterSource::Keep) f.draws->Text(from, n);
      std::memcpy(out + done, from, n);
      if (f.mode == FilterSource::Keep)
        f.letters += static_cast<std::int64_t>(n) - std::count(from, from + n, '\n') -
                     std::count(from, from + n, '\r');
      f.at += n;
      done += n;
    }
    if (f.at < f.end && f.buffer[f.at] == '>') {
      if (f.mode == FilterSource::Keep && !RecordEnded(f)) return fail();
      DrawsEnded(f);
      f.mode = FilterSource::Name;
      f.region = nullptr;
      f.pending.assign(1, '>');
      f.at += 1;
    }
  }
  return static_cast<ssize_t>(done);
}

int CloseFiltered(void *cookie) {
  FilterSource &f = *static_cast<FilterSource *>(cookie);
  int result = f.in != nullptr ? std::fclose(f.in) : 0;
  f.in = nullptr;
  return result;
}

// ---- With an index: each range fetched.

struct IndexedSource {
  faidx_t *fai = nullptr;
  BGZF *text = nullptr;           // the file, for the name lines
  std::vector<IndexLine> lines;   // in the order of the file
  std::vector<std::size_t> order; // regions by the order of their records
  std::vector<std::size_t> line;  // each region's index line
  std::size_t next = 0;           // in order: the region to deliver next
  std::int64_t at = 0, end = 0;   // letters of the region being delivered
  std::string pending;
  std::size_t pendingAt = 0;
  bool failed = false;
  const char *path = "";
  // The draws of the records before line `drawsLine`, as a run over the
  // whole file makes them: counted when a region first needs them.
  std::optional<DrawCounter> draws;
  std::size_t drawsLine = 0;
};
IndexedSource indexed;

bool Older(const std::string &index, const struct stat &file) {
  struct stat info;
  if (stat(index.c_str(), &info) != 0) return true;
  return info.st_mtim.tv_sec < file.st_mtim.tv_sec ||
         (info.st_mtim.tv_sec == file.st_mtim.tv_sec && info.st_mtim.tv_nsec < file.st_mtim.tv_nsec);
}

// The lines of the index `path`; false when one is not an index line. A name
// given twice keeps its first line, as the index's reader does.
bool ReadIndex(const std::string &path, std::vector<IndexLine> &lines) {
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    IndexLine line;
    std::size_t tab = text.find('\t');
    if (tab == std::string::npos || tab == 0) return false;
    line.name = text.substr(0, tab);
    std::int64_t *fields[] = {&line.letters, &line.offset, &line.lineLetters, &line.lineBytes};
    const char *p = text.c_str() + tab;
    const char *stop = text.c_str() + text.size();
    for (std::int64_t *field : fields) {
      if (p == stop || *p != '\t') return false;
      auto [next, error] = std::from_chars(p + 1, stop, *field);
      if (error != std::errc() || *field < 0) return false;
      p = next;
    }
    if (std::none_of(lines.begin(), lines.end(),
                     [&](const IndexLine &l) { return l.name == line.name; }))
      lines.push_back(std::move(line));
  }
  return !in.bad() && !lines.empty();
}

void CloseIndexed(IndexedSource &s) {
  if (s.fai != nullptr) fai_destroy(s.fai);
  if (s.text != nullptr) bgzf_close(s.text);
  s = IndexedSource{};
}

// `count` bytes of the text from `offset` (fewer at its end); false on a
// read error.
bool ReadText(BGZF *text, std::int64_t offset, std::int64_t count, std::string &into) {
  into.clear();
  if (bgzf_useek(text, offset, SEEK_SET) < 0) return false;
  char chunk[1 << 16];
  while (count < 0 || static_cast<std::int64_t>(into.size()) < count) {
    std::size_t want = sizeof chunk;
    if (count >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(want, count - static_cast<std::int64_t>(into.size())));
    ssize_t got = bgzf_read(text, chunk, want);
    if (got < 0) return false;
    if (got == 0) break;
    into.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Opens the index of `path` when one beside it can be used: NAME.fai no
// older than the file, and for compressed data bgzip's blocks with NAME.gzi.
// False otherwise (plain gzip data among them), with nothing open.
bool OpenIndex(const char *path, IndexedSource &s) {
  struct stat info;
  if (std::strcmp(path, "-") == 0 || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const std::string fai = std::string(path) + ".fai";
  const std::string gzi = std::string(path) + ".gzi";
  if (Older(fai, info) || !ReadIndex(fai, s.lines)) return false;
  s.text = bgzf_open(path, "r");
  if (s.text == nullptr) return false;
  const int compression = bgzf_compression(s.text);
  bool usable = compression == no_compression ||
                (compression == bgzf && !Older(gzi, info) &&
                 bgzf_index_load(s.text, path, ".gzi") == 0);
  if (usable) s.fai = fai_load3(path, fai.c_str(), compression == bgzf ? gzi.c_str() : nullptr, 0);
  if (s.fai == nullptr) {
    CloseIndexed(s);
    return false;
  }
  return true;
}

ssize_t ReadIndexed(void *cookie, char *out, std::size_t size) {
  IndexedSource &s = *static_cast<IndexedSource *>(cookie);
  if (s.failed) {
    errno = EIO;
    return -1;
  }
  std::size_t done = 0;
  while (done < size) {
    if (s.pendingAt < s.pending.size()) {
      std::size_t n = std::min(size - done, s.pending.size() - s.pendingAt);
      std::memcpy(out + done, s.pending.data() + s.pendingAt, n);
      s.pendingAt += n;
      done += n;
      continue;
    }
    s.pending.clear();
    s.pendingAt = 0;
    if (s.at < s.end) {
      // The letters in pieces, so that no range is held whole.
      const Region &r = regions[s.order[s.next - 1]];
      std::int64_t last = std::min(s.end, s.at + (std::int64_t{1} << 18)) - 1;
      hts_pos_t got = 0;
      char *letters = faidx_fetch_seq64(s.fai, r.name.c_str(), s.at, last, &got);
      if (letters == nullptr || got != last - s.at + 1) {
        std::free(letters);
        s.failed = true;
        break;
      }
      s.pending.assign(letters, static_cast<std::size_t>(got));
      std::free(letters);
      s.at = last + 1;
      continue;
    }
    if (s.next == s.order.size()) break;
    // The next record: its name line as the file has it, then its range.
    const std::size_t k = s.order[s.next++];
    const IndexLine &line = s.lines[s.line[k]];
    const std::int64_t before = s.line[k] == 0 ? 0 : s.lines[s.line[k] - 1].End();
    std::string head;
    if (!ReadText(s.text, before, line.offset - before, head)) {
      s.failed = true;
      break;
    }
    std::size_t mark = head.find('>');
    if (mark == std::string::npos) {
      s.failed = true;
      break;
    }
    s.pending = head.substr(mark);
    Region &r = regions[k];
    s.at = r.leftOut;
    const std::int64_t last = r.last < 0 ? line.letters : std::min(r.last, line.letters);
    s.end = std::min(line.letters, last + Margin());
    delivered.push_back(k);
  }
  if (done == 0 && s.failed) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(done);
}

// Feeds the letters [0, count) of the record `name` to `counter`; false on a
// read error.
bool FeedLetters(IndexedSource &s, const std::string &name, std::int64_t count, DrawCounter &counter) {
  for (std::int64_t at = 0; at < count;) {
    const std::int64_t last = std::min(count, at + (std::int64_t{1} << 20)) - 1;
    hts_pos_t got = 0;
    char *letters = faidx_fetch_seq64(s.fai, name.c_str(), at, last, &got);
    const bool whole = letters != nullptr && got == last - at + 1;
    if (whole) counter.Text(letters, static_cast<std::size_t>(got));
    std::free(letters);
    if (!whole) return false;
    at = last + 1;
  }
  return true;
}

// The draws a run over the whole file makes before the letter FROM of
// region k, read through the index: every record before it, and its own
// letters up to `upTo` and a gap's length beyond, which settle the stretch
// that holds FROM wherever a window there draws.
std::int64_t IndexedDraws(IndexedSource &s, std::size_t k, std::int64_t upTo) {
  const Region &r = regions[k];
  const std::size_t line = s.line[k];
  if (!s.draws) s.draws.emplace(DrawCounter::RunRules(true));
  bool read = true;
  for (; read && s.drawsLine < line; ++s.drawsLine) {
    const IndexLine &l = s.lines[s.drawsLine];
    s.draws->StartSequence();
    read = FeedLetters(s, l.name, l.letters, *s.draws);
    s.draws->EndSequence();
  }
  DrawCounter own = *s.draws;
  own.StartSequence(r.first - 1);
  if (read) read = FeedLetters(s, r.name, std::min(s.lines[line].letters, upTo + gapLength), own);
  if (!read) {
    std::fprintf(Err(), "Error: Cannot read file '%s'!\n", s.path);
    EndRun(status::kCannotOpenInput, Closing::Results);
  }
  return own.Watched();
}

int CloseIndexedStream(void *cookie) {
  CloseIndexed(*static_cast<IndexedSource *>(cookie));
  return 0;
}

// The regions checked against the index and put in the order of the file;
// the size of the whole text is that of the file up to the last record's
// last letter and what follows it.
void PrepareIndexed(IndexedSource &s, const char *path, std::int64_t &length) {
  s.line.assign(regions.size(), 0);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    Region &r = regions[k];
    auto found = std::find_if(s.lines.begin(), s.lines.end(),
                              [&](const IndexLine &l) { return l.name == r.name; });
    if (found == s.lines.end()) EndOn(NoRecordMessage(r, path), status::kRegionName, Closing::Head);
    if (!r.whole && r.first > found->letters)
      EndOn(ShortRecordMessage(r, found->letters), status::kRegionRange, Closing::Head);
    r.found = true;
    r.letters = found->letters;
    r.leftOut = std::max<std::int64_t>(0, r.first - 1 - Margin());
    s.line[k] = static_cast<std::size_t>(found - s.lines.begin());
    s.order.push_back(k);
  }
  std::sort(s.order.begin(), s.order.end(),
            [&](std::size_t a, std::size_t b) { return s.line[a] < s.line[b]; });
  const std::int64_t end = s.lines.back().End();
  std::string rest;
  if (!ReadText(s.text, end, -1, rest)) {
    std::fprintf(Err(), "Error: Cannot read file '%s'!\n", path);
    EndRun(status::kCannotOpenInput, Closing::Head);
  }
  length = end + static_cast<std::int64_t>(rest.size());
}

}  // namespace

void AddRegion(const char *value) {
  Region region;
  if (!Parse(value, region))
    EndOn("Error: -region '" + std::string(value) +
              "' is none of NAME, NAME:FROM-, NAME:FROM-TO (1 <= FROM <= TO)\n",
          status::kRegionValue, Closing::None);
  for (const Region &r : regions)
    if (r.name == region.name)
      EndOn("Error: -region '" + region.text + "': record '" + region.name +
                "' is already named by -region '" + r.text + "' (one region per record)\n",
            status::kRegionValue, Closing::None);
  regions.push_back(std::move(region));
}

bool RegionWellFormed(const char *, const char *value) {
  Region region;
  return Parse(value, region);
}

void ClearRegions() {
  regions.clear();
  delivered.clear();
  current = 0;
  drawsPending = false;
  failure = {};
}

bool RegionsGiven() { return !regions.empty(); }

void CheckRegionOptions(bool fasta, bool commandLine, bool rangeGiven) {
  if (regions.empty()) return;
  if (commandLine || !fasta)
    EndOn(commandLine ? "Error: -region names records of a FASTA file (-fasta), not a -s sequence\n"
                      : "Error: -region names records of a FASTA file: give -fasta\n",
          status::kRegionOptions, Closing::Head);
  if (rangeGiven)
    EndOn("Error: -region gives the range of its record: it cannot be combined with -from or -to\n",
          status::kRegionOptions, Closing::Head);
}

FILE *OpenRegionInput(const char *path, std::int64_t &length) {
  FILE *file = nullptr;
  // A masked output holds every letter of its records, which the ranges an
  // index fetches do not give: the file is then read whole.
  if (!lettersWanted && OpenIndex(path, indexed)) {
    indexed.path = path;
    PrepareIndexed(indexed, path, length);
    cookie_io_functions_t io = {ReadIndexed, nullptr, nullptr, CloseIndexedStream};
    file = fopencookie(&indexed, "r", io);
  } else {
    filter = FilterSource{};
    filter.path = path;
    filter.in = OpenSequenceInput(path, length);
    cookie_io_functions_t io = {ReadFiltered, nullptr, nullptr, CloseFiltered};
    file = fopencookie(&filter, "r", io);
  }
  if (file == nullptr) {
    std::fprintf(Err(), "Error: Cannot read file '%s'!\n", path);
    EndRun(status::kCannotOpenInput, Closing::Head);
  }
  return file;
}

std::int64_t StartRegionRecord() {
  if (regions.empty() || delivered.empty()) return 0;
  current = delivered.front();
  delivered.pop_front();
  const Region &r = regions[current];
  from = static_cast<int>(std::min<std::int64_t>(r.first - 1, INT_MAX));
  toWasSpecified = r.last >= 0;
  to = toWasSpecified ? static_cast<int>(std::min<std::int64_t>(r.last, INT_MAX)) : inputLength;
  sequenceLetters = r.leftOut;
  drawsPending = true;
  return r.leftOut;
}

void PlaceRegionDraws(const char *window, int length) {
  if (!drawsPending || length < 2 * static_cast<std::int64_t>(minperiod)) return;
  const char *end = window + length;
  if (std::find_if(window, end, [](char c) { return c == 'N' || c == 'n'; }) == end) return;
  drawsPending = false;
  const Region &r = regions[current];
  std::int64_t draws = r.draws;
  if (indexed.fai != nullptr)
    draws = IndexedDraws(indexed, current, static_cast<std::int64_t>(start_pstn) + length);
  else if (draws < 0 && filter.draws)
    draws = filter.draws->Watched();  // the stream is still in this record
  threadDraws = DrawsAfter(drawsBefore + std::max<std::int64_t>(draws, 0));
}

void EndRegionRecord() {
  if (regions.empty()) return;
  const Region &r = regions[current];
  if (r.letters >= 0) sequenceLetters = r.letters;
}

void EndOnRegionError(Closing closing) {
  if (failure.code != 0) EndOn(failure.message, failure.code, closing);
}
