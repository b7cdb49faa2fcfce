#include "driver/startup.h"
#include "common/streams.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/xml_text.h"
#include "driver/input.h"
#include "driver/jobs.h"
#include "common/params.h"
#include "common/random.h"
#include "driver/paths.h"
#include "driver/progress.h"
#include "driver/reader.h"
#include "driver/draws.h"
#include "driver/regions.h"
#include "driver/reset.h"
#include "encoding/messages.h"
#include "output/catalogs.h"
#include "output/html/html.h"
#include "output/outputs.h"
#include "output/overlap.h"

const char kProjectAddress[] = "https://quarn.invalid";

namespace {

const char *programName = "quarn";

// One banner line: a blank, an asterisk, `text` from column `column`, and an
// asterisk at column 77.
void LogoLine(const char *text, int column) {
  char line[79];
  std::memset(line, ' ', 78);
  line[1] = '*';
  line[77] = '*';
  std::memcpy(line + column, text, std::strlen(text));
  line[78] = '\0';
  PutLine(line);
}

void wrongcall() {
  std::fprintf(Err(), "Usage: %s [ options ] { sequencefile | -s sequence }\n", programName);
  std::fprintf(Err(), "Try %s -help\n", programName);
}

[[noreturn]] void toofew() {
  std::fputs("Too few arguments\n", Err());
  wrongcall();
  EndRun(status::kUsage, Closing::None);
}

// Integer option values are read the lenient way of atoi: leading blanks, a
// sign, digits up to the first other character; no digits read as 0. A value
// beyond the range of an int is taken as the nearest end of that range.
int IntValue(const char *text) {
  long read = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(read, INT_MIN, INT_MAX));
}

float RealValue(const char *text) { return static_cast<float>(std::atof(text)); }

// Whether the reading above finds a number in `text` at all.
bool IsInteger(const char *text) {
  char *end;
  std::strtol(text, &end, 10);
  return end != text;
}
bool IsReal(const char *text) {
  char *end;
  std::strtod(text, &end);
  return end != text;
}

FILE *CreateOutputFile(const char *path, int code, bool xml) {
  FILE *file = std::fopen(path, "w");
  if (file == nullptr) {
    if (xml)
      std::fprintf(Err(), "Error: cannot open xml output file '%s': %s\n", path,
                   std::strerror(errno));
    else
      std::fprintf(Err(), "Error: cannot open file %s: %s\n", path, std::strerror(errno));
    EndRun(code, Closing::None);
  }
  return file;
}

void OpenXmlReport(const char *path) {
  if (output_file != nullptr) std::fclose(output_file);
  output_file = nullptr;
  xmloutput = 1;
  output_file_name = path;
  output_file = CreateOutputFile(path, status::kXmlFileNotCreated, true);
}

void OpenFilterFile(const char *path) {
  if (junkfile != nullptr) std::fclose(junkfile);
  junkfile = nullptr;
  showjunk = 1;
  junkfile = CreateOutputFile(path, status::kFilterFileNotCreated, false);
}

// The checks of the values, also asked by the look-ahead over the command
// line before any output is created: whether the walk takes the value and
// goes on.
bool AtLeastOne(const char *, const char *value) {
  return IsInteger(value) && IntValue(value) >= 1;
}
bool AtLeastZero(const char *, const char *value) {
  return IsInteger(value) && IntValue(value) >= 0;
}

// Written so that NaN, which compares false with everything, fails too.
bool AboveOne(const char *, const char *value) { return IsReal(value) && RealValue(value) > 1.0; }

// A rate: the whole value is a number, from 0 to 1 (NaN fails).
bool FromZeroToOne(const char *, const char *value) {
  char *end = nullptr;
  double rate = std::strtod(value, &end);
  return end != value && *end == '\0' && rate >= 0.0 && rate <= 1.0;
}

// An output file: it can be created; its path is noted for the clash check.
bool NoteFilePath(const char *option, const char *path) { return NoteOutputPath(option, path); }

// -o FORMAT=FILE: each format has a stream of its own; standard output is
// no file, and a value without '=' is refused by the walk.
bool NoteFormatPath(const char *, const char *value) {
  const char *equals = std::strchr(value, '=');
  if (equals == nullptr) return false;
  if (NamesStandardOutput(value)) return true;
  std::string slot = std::string("-o ") + std::string(value, equals);
  return NoteOutputPath(slot, equals + 1);
}

// -region NAME[:FROM-TO]: whether the walk takes the value.
bool RegionValue(const char *option, const char *value) { return RegionWellFormed(option, value); }

// Set by -fasta; read by the checks once the walk is over.
bool fastaGiven = false;

// How an option takes the arguments that follow it.
enum class Kind {
  Sequence,  // the next argument is the sequence, and the walk ends there
  Flag,      // no value: an int target is set to `setTo`, a bool target to true
  Integer,   // a whole number into an int target; a refused one ends the run
  Real,      // a number into a float target; a refused one ends the run
  Rate,      // a number from 0 to 1 into a double target; anything else ends the run
  File,      // the path of an output file, handed to the handler
  Format,    // FORMAT=FILE, handed to the handler; FILE "-" is standard output
  Text,      // any other value, handed to the handler
};

// How many arguments an option of kind `kind` takes, its own name included.
constexpr int Arguments(Kind kind) { return kind == Kind::Sequence || kind == Kind::Flag ? 1 : 2; }

using Handler = void (*)(const char *value);
using Check = bool (*)(const char *option, const char *value);

// One option of the command line. The option walk, the two looks ahead (at
// the output paths, and at whether an output takes standard output) and the
// help text are all made from the table of them.
struct Option {
  const char *names[3];  // every name it goes by; the help text shows the first
  Kind kind;
  std::variant<std::monostate, int *, bool *, float *, double *, Handler> target = {};
  int setTo = 1;              // a flag with an int target
  Check check = nullptr;      // an option with a value: whether the walk takes it
  const char *arg = nullptr;  // the value, as the help text names it
  const char *help = nullptr; // null: left out of the help text
  bool onPage = true;         // false: changes no result, left out of the html page
};

// In the order of the help text.
constexpr Option kOptions[] = {
    {.names = {"-s"}, .kind = Kind::Sequence, .arg = "<string>",
     .help = "specifies the sequence in command line"},
    {.names = {"-fasta"}, .kind = Kind::Flag, .target = &fastaGiven,
     .help = "allows DNA sequences in FASTA format \n"},
    {.names = {"-res", "-err", "-resolution"}, .kind = Kind::Integer, .target = &lim,
     .check = AtLeastZero, .arg = "n", .help = "\"resolution\" (error level)"},
    {.names = {"-from"}, .kind = Kind::Integer, .target = &from, .check = AtLeastOne, .arg = "n",
     .help = "starting position n"},
    {.names = {"-to"}, .kind = Kind::Integer, .target = &to, .check = AtLeastOne, .arg = "n",
     .help = "end position n"},
    {.names = {"-minsize"}, .kind = Kind::Integer, .target = &minsize, .check = AtLeastOne,
     .arg = "n", .help = "repeats whose size is at least n"},
    {.names = {"-maxsize"}, .kind = Kind::Integer, .target = &maxsize, .check = AtLeastOne,
     .arg = "n", .help = "repeats whose size is at most n"},
    {.names = {"-minperiod", "-minp"}, .kind = Kind::Integer, .target = &minperiod,
     .check = AtLeastOne, .arg = "n", .help = "repeats whose period is at least n"},
    {.names = {"-maxperiod", "-maxp"}, .kind = Kind::Integer, .target = &maxperiod,
     .check = AtLeastOne, .arg = "n", .help = "repeats whose period is at most n"},
    {.names = {"-exp"}, .kind = Kind::Real, .target = &minexponent, .check = AboveOne, .arg = "x",
     .help = "repeats whose exponent is at least x"},
    {.names = {"-allowsmall"}, .kind = Kind::Flag, .target = &allowsmall,
     .help = "output small repeats that can occur randomly\n"},
    {.names = {"-win", "-w", "-window"}, .kind = Kind::Integer, .target = &step,
     .check = AtLeastOne, .arg = "n",
     .help = "process by sliding windows of size 2*n overlaping by n"},
    {.names = {"-xmloutput"}, .kind = Kind::File, .target = OpenXmlReport, .check = NoteFilePath,
     .arg = "<file>", .help = "outputs to <file> in xml format"},
    {.names = {"-filter"}, .kind = Kind::File, .target = OpenFilterFile, .check = NoteFilePath},
    {.names = {"-noprint"}, .kind = Kind::Flag, .target = &noprint,
     .help = "if specified, the repetition sequences will not be output "},
    {.names = {"-gaps"}, .kind = Kind::Integer, .target = &gapLength, .check = AtLeastOne,
     .arg = "n", .help = "runs of at least n N's are gaps between separately searched stretches"},
    {.names = {"-o"}, .kind = Kind::Format, .target = AddOutput, .check = NoteFormatPath,
     .arg = "fmt=file",
     .help = "also write the results as fmt (bed, gff3, simplerepeat, trgt, eh, longtr,\n"
             "                hipstr, gangstr, straglr, html, softmask, hardmask) to file\n"
             "                (- = stdout; bed, gff3, trgt, softmask, hardmask: file.gz is\n"
             "                compressed, bed, gff3 and trgt indexed)"},
    {.names = {"-nooverlap"}, .kind = Kind::Flag, .target = &noOverlap,
     .help = "the -o outputs keep no two overlapping repeats (the best of each overlap)"},
    {.names = {"-skipnames"}, .kind = Kind::Flag, .target = &skipBadNames,
     .help = "sequences whose names hold ':' or '-' are left out of trgt and eh, and\n"
             "                sequences named as an earlier one out of bed, gff3, simplerepeat"},
    {.names = {"-t", "-threads"}, .kind = Kind::Integer, .target = &threads, .check = AtLeastOne,
     .arg = "n",
     .help = "search with n threads (also -threads n); the output is that of one thread",
     .onPage = false},
    {.names = {"-quiet"}, .kind = Kind::Flag, .target = &quiet,
     .help = "no progress line on a terminal", .onPage = false},
    {.names = {"-maxerr"}, .kind = Kind::Rate, .target = &maxError, .check = FromZeroToOne,
     .arg = "x", .help = "repeats whose error rate (as listed) is at most x, 0 <= x <= 1"},
    {.names = {"-compound"}, .kind = Kind::Flag, .target = &compoundLoci,
     .help = "trgt writes book-ended loci as one compound locus: (A)n(AT)n"},
    {.names = {"-indels"}, .kind = Kind::Flag, .target = &indelsWanted,
     .help = "list repeats whose copies also differ by inserted and deleted letters"},
    {.names = {"-minscore"}, .kind = Kind::Integer, .target = &minScore, .check = AtLeastOne,
     .arg = "n", .help = "with -indels: repeats whose alignment score is at least n (default 50)"},
    {.names = {"-region"}, .kind = Kind::Text, .target = AddRegion, .check = RegionValue,
     .arg = "name[:from-to]",
     .help = "with -fasta, search only that record or those letters\n"
             "                (1-based, inclusive; repeatable, one per record)"},
    {.names = {"-countdraws"}, .kind = Kind::Flag, .target = &countDraws,
     .help = "no search: for each sequence, its name and the draws for N's\n"
             "                made before it and in it (for -draws)",
     .onPage = false},
    {.names = {"-draws"}, .kind = Kind::Integer, .target = &drawsBefore, .check = AtLeastZero,
     .arg = "n",
     .help = "start after n draws for N's (as -countdraws gives them), for a run\n"
             "                over the later records of a file"},
    // Diagnostics, not in the help text.
    {.names = {"-v"}, .kind = Kind::Flag, .target = &verbose, .setTo = 1},
    {.names = {"-vv"}, .kind = Kind::Flag, .target = &verbose, .setTo = 2},
    {.names = {"-vvv"}, .kind = Kind::Flag, .target = &verbose, .setTo = 3},
};

// Each target is of the type its kind sets, each option with a value has a
// check, and no name is given twice.
consteval bool WellFormed() {
  constexpr int kCount = sizeof kOptions / sizeof kOptions[0];
  for (const Option &o : kOptions) {
    const auto &t = o.target;
    bool fits = false;
    switch (o.kind) {
      case Kind::Sequence: fits = std::holds_alternative<std::monostate>(t); break;
      case Kind::Flag:
        fits = std::holds_alternative<int *>(t) || std::holds_alternative<bool *>(t);
        break;
      case Kind::Integer: fits = std::holds_alternative<int *>(t); break;
      case Kind::Real: fits = std::holds_alternative<float *>(t); break;
      case Kind::Rate: fits = std::holds_alternative<double *>(t); break;
      case Kind::File:
      case Kind::Format:
      case Kind::Text: fits = std::holds_alternative<Handler>(t); break;
    }
    if (!fits || (Arguments(o.kind) == 2) != (o.check != nullptr) || o.names[0] == nullptr)
      return false;
  }
  for (int a = 0; a < kCount * 3; ++a)
    for (int b = a + 1; b < kCount * 3; ++b) {
      const char *x = kOptions[a / 3].names[a % 3];
      const char *y = kOptions[b / 3].names[b % 3];
      if (x != nullptr && y != nullptr && std::string_view(x) == y) return false;
    }
  return true;
}
static_assert(WellFormed());

// The option named `name`; null for an unknown one.
const Option *FindOption(const char *name) {
  for (const Option &o : kOptions)
    for (const char *n : o.names)
      if (n != nullptr && std::strcmp(name, n) == 0) return &o;
  return nullptr;
}

[[noreturn]] void NotANumber(const char *option, const char *value, int code) {
  std::fprintf(Err(), "Error: Argument %s (='%s') is not a number!\n", option,
               ShownBytes(value).c_str());
  EndRun(code, Closing::None);
}

// After the message on the unknown option `option`: what was likely meant.
void UnknownOptionHint(const char *option) {
  const bool dashed = option[0] == '-';
  // --fasta or fasta for -fasta.
  std::string meant = dashed ? option + 1 : std::string("-") + option;
  if ((!dashed || option[1] == '-') && FindOption(meant.c_str()) != nullptr) {
    std::fprintf(Err(), "       Did you mean %s? Options are written with one dash.\n",
                 meant.c_str());
    return;
  }
  struct stat info;
  if (std::strcmp(option, "-") == 0 || (!dashed && stat(option, &info) == 0))
    std::fputs(kSequenceFileLast, Err());
}

// Applies the option `o`, given as `option`, with the argument after it.
void Apply(const Option &o, const char *option, const char *value) {
  switch (o.kind) {
    case Kind::Sequence:
      break;
    case Kind::Flag:
      if (int *const *flag = std::get_if<int *>(&o.target))
        **flag = o.setTo;
      else
        *std::get<bool *>(o.target) = true;
      break;
    case Kind::Integer:
      if (!o.check(option, value)) {
        if (!IsInteger(value))
          NotANumber(option, value, status::kBadIntegerValue);
        std::fprintf(Err(), "Error: Argument %s (=%d) must be greater or equal to %d!\n", option,
                     IntValue(value), o.check == AtLeastZero ? 0 : 1);
        EndRun(status::kBadIntegerValue, Closing::None);
      }
      *std::get<int *>(o.target) = IntValue(value);
      break;
    case Kind::Real: {
      float &real = *std::get<float *>(o.target);
      real = RealValue(value);
      if (!o.check(option, value)) {
        if (!IsReal(value)) NotANumber(option, value, status::kBadExponent);
        std::fprintf(Err(), "Error: Argument %s (=%f) must be greater than 1.0!\n", option,
                     static_cast<double>(real));
        EndRun(status::kBadExponent, Closing::None);
      }
      break;
    }
    case Kind::Rate:
      if (!o.check(option, value)) {
        std::fprintf(Err(), "Error: Argument %s (=%s) must be a number from 0 to 1!\n", option,
                     value);
        EndRun(status::kBadMaxError, Closing::None);
      }
      *std::get<double *>(o.target) = std::strtod(value, nullptr);
      break;
    case Kind::File:
    case Kind::Format:
    case Kind::Text:
      std::get<Handler>(o.target)(value);
      break;
  }
}

// What the option walk does with `option` followed by `value`, told without
// doing it, for the check of the output paths before any output is created.
ArgRole ProbeOption(const char *option, const char *value) {
  const Option *o = FindOption(option);
  if (o == nullptr) return ArgRole::Stop;
  if (o->kind == Kind::Sequence) return ArgRole::Sequence;
  if (o->kind == Kind::Flag) return ArgRole::Flag;
  return o->check(option, value) ? ArgRole::Value : ArgRole::Stop;
}

bool AsksForHelp(int argc, char **argv) {
  return argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "-help") == 0);
}

// Whether an -o option sends a format to standard output, found before the
// banner. Up to the sequence, every argument that is no flag is taken with
// the one after it, known or not, and no value is checked.
bool OutputGoesToStdout(int argc, char **argv) {
  if (AsksForHelp(argc, argv)) return false;
  for (int i = 1; i < argc - 1;) {
    const Option *o = FindOption(argv[i]);
    if (o == nullptr) {
      i += 2;
      continue;
    }
    if (o->kind == Kind::Sequence) break;
    if (o->kind == Kind::Format && NamesStandardOutput(argv[i + 1])) return true;
    // The table of -countdraws takes standard output.
    if (std::strcmp(argv[i], "-countdraws") == 0) return true;
    i += Arguments(o->kind);
  }
  return false;
}

// What --help tells after the options, and -h leaves out: the defaults, the
// limits and the environment.
const char kHelpDetails[] =
    "\n"
    "Defaults (n: the size of the input in bytes, of its text for gzip data; for\n"
    "-s, its letters): -res 0 (exact repeats only), -from 1, -to n (the end),\n"
    "-minsize 1, -maxsize n, -minperiod 1, -maxperiod n/2 (a larger value is\n"
    "lowered to n/2), -exp 1.0, -t 1; no windows (each sequence, or stretch\n"
    "between gaps, is one window), no gaps, flags off. -win above 5000000 is\n"
    "lowered to 5000000.\n"
    "Without -allowsmall, repeats whose length exceeds their period by fewer than\n"
    "9 letters are left out as likely to occur at random.\n"
    "-res k bounds the mismatches of each piece the search finds, not those of a\n"
    "listed repeat: pieces of one period that overlap by two periods are joined,\n"
    "so a repeat may hold more than k mismatches in all. What each error level\n"
    "bounds is the error rate, mismatches / (length - period): at most 0.4, less\n"
    "for short repeats.\n"
    "Standard input and other streams are first copied to a temporary file in\n"
    "$TMPDIR (or /tmp). man quarn describes every option, output and status.\n";

void help(bool details) {
  PutLine("Usage:");
  PutLine("       quarn [ <options> ] { <sequencefile> | -s <sequence> }");
  PutLine("finds tandemly repeated fragments in a DNA sequence \n");
  PutLine("The options are :");
  for (const Option &o : kOptions) {
    if (o.help == nullptr) continue;
    std::string usage = o.names[0];
    if (o.arg != nullptr) usage = usage + " " + o.arg;
    std::fprintf(Out(), " %-12s : %s\n", usage.c_str(), o.help);
  }
  if (details) std::fputs(kHelpDetails, Out());
  PutLine("\nExample:");
  PutLine("quarn -res 3 -exp 3.0 -from 10000 -to 12000 ecolim52.fas\n");
}

void WriteXmlHead() {
  std::time_t t = std::time(nullptr);
  std::snprintf(now, sizeof now, "%s", std::ctime(&t));
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", output_file);
  std::fputs("<quarn>\n", output_file);
  std::fprintf(output_file, "<time>%s</time>\n", now);
  reportPlace = Closing::Head;
}

void WriteXmlParameters(bool commandLine, const char *sequence) {
  FILE *f = output_file;
  std::fputs("<parameters>\n", f);
  if (commandLine) {
    std::fputs("\t<type-of-input>command line</type-of-input>\n", f);
    std::fputs("\t<input-sequence>\n\t", f);
    WriteXmlText(sequence);
    std::fputs("\n\t</input-sequence>\n", f);
  } else if (situation == 1) {
    std::fputs("\t<type-of-input>file in fasta format</type-of-input>\n", f);
  } else {
    std::fputs("\t<type-of-input>file in plain format</type-of-input>\n", f);
  }
  std::fprintf(f, "\t<err>%d</err>\n", lim);
  std::fprintf(f, "\t<from>%d</from>\n", from + 1);
  std::fprintf(f, "\t<to>%d</to>\n", toWasSpecified ? to : -1);
  std::fprintf(f, "\t<win>%d</win>\n", step);
  std::fprintf(f, "\t<minsize>%d</minsize>\n", minsize);
  std::fprintf(f, "\t<maxsize>%d</maxsize>\n", maxsizeWasSpecified ? maxsize : -1);
  std::fprintf(f, "\t<minperiod>%d</minperiod>\n", minperiod);
  std::fprintf(f, "\t<maxperiod>%d</maxperiod>\n", maxperiodWasSpecified ? maxperiod : -1);
  std::fprintf(f, "\t<minexponent>%.2f</minexponent>\n", static_cast<double>(minexponent));
  if (maxError >= 0) std::fprintf(f, "\t<maxerror>%g</maxerror>\n", maxError);
  if (indelsWanted) std::fprintf(f, "\t<indels/>\n\t<minscore>%d</minscore>\n", minScore);
  std::fputs("</parameters>\n", f);
  std::fputs("<results>\n", f);
  reportPlace = Closing::Results;
}

// Opens the sequence file and measures its text.
FILE *OpenInput(const char *path) {
  std::int64_t length = 0;
  FILE *file = RegionsGiven() ? OpenRegionInput(path, length) : OpenSequenceInput(path, length);
  NoteInputFile(file);
  inputLength = ClampLength(length);
  return file;
}

// The checks and derived values, in their fixed order.
void CheckParameters(bool commandLine) {
  if (maxperiod == -1) {
    maxperiod = inputLength / 2;
  } else {
    maxperiodWasSpecified = 1;
    if (maxperiod > inputLength / 2) maxperiod = inputLength / 2;
    if (maxperiod < minperiod) {
      std::fputs("Error: Maximal period must be greater or equal to the minimal period! \n", Err());
      EndRun(status::kMaxPeriodBelowMinPeriod, Closing::Head);
    }
  }
  if (maxsize == -1) {
    maxsize = inputLength;
  } else {
    maxsizeWasSpecified = 1;
    if (maxsize < minsize) {
      std::fputs("Error: Maximal size must be greater than or equal to the minimal size! \n", Err());
      EndRun(status::kMaxSizeBelowMinSize, Closing::Head);
    }
  }
  if (from > inputLength) {
    std::fprintf(Err(), "Error: FROM(=%d) is too big!\n", from);
    EndRun(status::kFromTooBig, Closing::Head);
  }
  if (to == -1) {
    to = inputLength;
  } else {
    toWasSpecified = 1;
    if (to < from) {
      std::fprintf(Err(), "Error: TO(=%d) must be greater or equal than FROM(=%d)\n", to, from);
      EndRun(status::kToBelowFrom, Closing::Head);
    }
    if (commandLine && to > inputLength) {
      std::fprintf(Out(), "Warning: TO(=%d) exceeds sequence length\n", to);
      to = inputLength;
    }
  }
  from = from - 1;
  if (step > 5000000) step = 5000000;
  if (verbose >= 1) std::fprintf(Out(), "Resolution parameter is %d\n", lim);
  if (lim >= 1 && lim >= inputLength / 2 - 1) {
    std::fprintf(Err(),
                 "Error: number of errors (=%d) is too big with respect to the sequence length\n",
                 lim);
    EndRun(status::kTooManyErrors, Closing::Head);
  }
  if (minperiod < 1) minperiod = 1;
  if (verbose >= 1) std::fprintf(Out(), "Minimal possible period of repeats is %d\n", minperiod);
  if (fastaGiven) {
    if (commandLine) {
      std::fputs("Error: Option -fasta is not possible.\nWrite sequence in a file.\n", Err());
      EndRun(status::kFastaWithSequence, Closing::Head);
    }
    situation = 1;
  }
}

}  // namespace

void logo() {
  char stars[79];
  stars[0] = ' ';
  std::memset(stars + 1, '*', 77);
  stars[78] = '\0';
  std::fprintf(Out(), "\n%s\n", stars);
  LogoLine("quarn " QUARN_VERSION, 32);
  LogoLine("", 0);
  LogoLine("Finding tandem repeats in DNA sequences", 18);
  LogoLine("", 0);
  LogoLine(kProjectAddress, 24);
  std::fprintf(Out(), "%s\n\n", stars);
}

int ClampLength(std::int64_t size) {
  if (size > INT_MAX) return INT_MAX;
  if (size < 0) return 0;
  return static_cast<int>(size);
}

namespace {

std::int64_t givenSequenceLength = -1;  // SetGivenSequenceLength

[[noreturn]] void Run(int argc, char **argv) {
  RegisterRunEnd();
  programName = argv[0];
  // The long forms are for pipelines: one line or the help text, no banner,
  // and success.
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    PutLine("quarn " QUARN_VERSION);
    EndRun(status::kSuccess, Closing::None);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    help(true);
    EndRun(status::kSuccess, Closing::None);
  }
  init_limits();
  if (OutputGoesToStdout(argc, argv)) RouteStandardOutput();
  if (textReport) logo();
  if (argc < 2) toofew();
  if (AsksForHelp(argc, argv)) {
    help(false);
    EndRun(status::kUsage, Closing::None);
  }

  CheckOutputPaths(argc, argv, ProbeOption);

  bool commandLine = false;
  fastaGiven = false;
  ClearRegions();
  // The command line as the html page shows it: the program by its name,
  // without the options that change no result.
  std::vector<std::string> shown = {"quarn"};
  int i = 1;
  while (i < argc - 1 && !commandLine) {
    const char *option = argv[i];
    const Option *o = FindOption(option);
    if (o == nullptr) {
      std::fprintf(Err(), "Error: unrecognized option : %s.\n", option);
      UnknownOptionHint(option);
      wrongcall();
      EndRun(status::kUsage, Closing::None);
    }
    commandLine = o->kind == Kind::Sequence;
    Apply(*o, option, argv[i + 1]);
    if (o->onPage) shown.insert(shown.end(), argv + i, argv + i + Arguments(o->kind));
    i += Arguments(o->kind);
  }
  if (i >= argc) toofew();
  const char *input = argv[i];
  shown.emplace_back(input);
  NoteRunForReport(shown, commandLine ? nullptr : input);

  if (xmloutput) WriteXmlHead();
  CheckRegionOptions(fastaGiven, commandLine, from != 1 || to != -1);
  CheckDrawOptions(OutputsGiven() || xmloutput || showjunk, RegionsGiven());
  FILE *file = nullptr;
  if (commandLine)
    inputLength = ClampLength(givenSequenceLength >= 0 ? givenSequenceLength
                                                       : static_cast<std::int64_t>(std::strlen(input)));
  else
    file = OpenInput(input);
  givenSequenceLength = -1;
  CheckParameters(commandLine);
  if (xmloutput) WriteXmlParameters(commandLine, input);
  if (countDraws) CountDrawsAndEnd(file, input, input);
  threadDraws = DrawsAfter(drawsBefore);
  ProgressStart(inputLength);
  if (commandLine || situation == 0) ProgressRecord();

  RunJobs(threads, [&] {
    if (commandLine) {
      ProcessSeqFromCommandLine(input);
      FinishSequence("sequence", inputLength);
    } else {
      SetInputFile(input);
      if (situation == 0) {
        ProcessSeqFromFile(file);
        FinishSequence(FileSequenceName(input));
      } else {
        int c = RetrieveByte(file);
        if (c != '>') {
          WriteNotFasta(c);
          EndRun(status::kFastaWithoutHeader, Closing::Results);
        }
        ProcessFastaRecords(file);
      }
      NoteInputFile(nullptr);
      std::fclose(file);
    }
  });
}

}  // namespace

void SetGivenSequenceLength(std::int64_t length) { givenSequenceLength = length; }

// Memory that no step checks for ends the run through the fatal path; the
// threads of a run with several catch it where their work starts (jobs.h).
void RunProgram(int argc, char **argv) {
  // A file grown to the system's limit on file sizes is an output that could
  // not be written (its write fails), not a signal that ends the process
  // past the fatal path.
  std::signal(SIGXFSZ, SIG_IGN);
  HoldMemoryForTheEnd();
  try {
    Run(argc, argv);
  } catch (const std::bad_alloc &) {
    EndRunNoMemory();
  }
}
