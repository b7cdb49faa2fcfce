#include "driver/startup.h"
#include "common/streams.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/status.h"
#include "common/fatal.h"
#include "common/xml_text.h"
#include "driver/input.h"
#include "driver/jobs.h"
#include "common/params.h"
#include "driver/paths.h"
#include "driver/progress.h"
#include "driver/reader.h"
#include "driver/reset.h"
#include "output/catalogs.h"
#include "output/html.h"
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

void help() {
  static const char *const kLines[] = {
      "Usage:",
      "       quarn [ <options> ] { <sequencefile> | -s <sequence> }",
      "finds tandemly repeated fragments in a DNA sequence \n",
      "The options are :",
      " -s <string>  : specifies the sequence in command line",
      " -fasta       : allows DNA sequences in FASTA format \n",
      " -res n       : \"resolution\" (error level)",
      " -from n      : starting position n",
      " -to n        : end position n",
      " -minsize n   : repeats whose size is at least n",
      " -maxsize n   : repeats whose size is at most n",
      " -minperiod n : repeats whose period is at least n",
      " -maxperiod n : repeats whose period is at most n",
      " -exp x       : repeats whose exponent is at least x",
      " -allowsmall  : output small repeats that can occur randomly\n",
      " -win n       : process by sliding windows of size 2*n overlaping by n",
      " -xmloutput <file> : outputs to <file> in xml format",
      " -noprint     : if specified, the repetition sequences will not be output ",
      " -gaps n      : runs of at least n N's are gaps between separately searched stretches",
      " -o fmt=file  : also write the results as fmt (bed, gff3, simplerepeat, trgt, eh, longtr,",
      "                hipstr, gangstr, straglr, html) to file (- = stdout)",
      " -nooverlap   : the -o outputs keep no two overlapping repeats (the best of each overlap)",
      " -skipnames   : sequences whose names hold ':' or '-' are left out of trgt and eh",
      " -t n         : search with n threads (also -threads n); the output is that of one thread",
      " -quiet       : no progress line on a terminal",
      "\nExample:",
      "quarn -res 3 -exp 3.0 -from 10000 -to 12000 ecolim52.fas\n",
  };
  for (const char *line : kLines) PutLine(line);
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

float ExponentValue(const char *text) { return static_cast<float>(std::atof(text)); }

// Written so that NaN, which compares false with everything, fails too.
bool ExponentAccepted(float exponent) { return exponent > 1.0; }

// The integer options under all their names, and the value each sets.
struct IntOption {
  const char *names[3];
  int *target;
};
const IntOption kIntOptions[] = {
    {{"-from"}, &from},
    {{"-to"}, &to},
    {{"-w", "-win", "-window"}, &step},
    {{"-gaps"}, &gapLength},
    {{"-t", "-threads"}, &threads},
    {{"-err", "-res", "-resolution"}, &lim},
    {{"-minp", "-minperiod"}, &minperiod},
    {{"-maxp", "-maxperiod"}, &maxperiod},
    {{"-minsize"}, &minsize},
    {{"-maxsize"}, &maxsize},
};

// The value that the integer option `option` sets; null for any other option.
int *IntOptionTarget(const char *option) {
  for (const IntOption &o : kIntOptions)
    for (const char *name : o.names)
      if (name != nullptr && std::strcmp(option, name) == 0) return o.target;
  return nullptr;
}

int ReadIntValue(const char *option, const char *text) {
  int value = IntValue(text);
  if (value < 1) {
    std::fprintf(Err(), "Error: Argument %s (=%d) must be greater or equal to 1!\n", option, value);
    EndRun(status::kBadIntegerValue, Closing::None);
  }
  return value;
}

FILE *CreateOutputFile(const char *path, int code, bool xml) {
  FILE *file = std::fopen(path, "w");
  if (file == nullptr) {
    if (xml)
      std::fputs("Error: cannot open xml output file\n", Err());
    else
      std::fprintf(Err(), "Error: cannot open file %s\n", path);
    EndRun(code, Closing::None);
  }
  return file;
}

// Applies the value option `option` with value `value`; false when `option`
// takes no value or is unknown.
bool ApplyValueOption(const char *option, const char *value) {
  auto is = [option](const char *name) { return std::strcmp(option, name) == 0; };
  if (int *target = IntOptionTarget(option)) {
    *target = ReadIntValue(option, value);
  } else if (is("-exp")) {
    minexponent = ExponentValue(value);
    if (!ExponentAccepted(minexponent)) {
      std::fprintf(Err(), "Error: Argument %s (=%f) must be greater than 1.0!\n", "-exp",
                   static_cast<double>(minexponent));
      EndRun(status::kBadExponent, Closing::None);
    }
  } else if (is("-xmloutput")) {
    if (output_file != nullptr) std::fclose(output_file);
    output_file = nullptr;
    xmloutput = 1;
    output_file_name = value;
    output_file = CreateOutputFile(value, status::kXmlFileNotCreated, true);
  } else if (is("-o")) {
    AddOutput(value);
  } else if (is("-filter")) {
    if (junkfile != nullptr) std::fclose(junkfile);
    junkfile = nullptr;
    showjunk = 1;
    junkfile = CreateOutputFile(value, status::kFilterFileNotCreated, false);
  } else {
    return false;
  }
  return true;
}

// Applies a flag option; false when `option` is no flag.
bool ApplyFlagOption(const char *option, bool &fastaGiven) {
  auto is = [option](const char *name) { return std::strcmp(option, name) == 0; };
  if (is("-v")) verbose = 1;
  else if (is("-vv")) verbose = 2;
  else if (is("-vvv")) verbose = 3;
  else if (is("-fasta")) fastaGiven = true;
  else if (is("-noprint")) noprint = 1;
  else if (is("-allowsmall")) allowsmall = 1;
  else if (is("-nooverlap")) noOverlap = true;
  else if (is("-skipnames")) skipBadNames = true;
  else if (is("-quiet")) quiet = 1;
  else return false;
  return true;
}

// What the option walk does with `option` followed by `value`, told without
// doing it (same names and checks as the Apply functions above), for the
// check of the output paths before any output is created.
ArgRole ProbeOption(const char *option, const char *value) {
  auto is = [option](const char *name) { return std::strcmp(option, name) == 0; };
  if (is("-s")) return ArgRole::Sequence;
  if (is("-v") || is("-vv") || is("-vvv") || is("-fasta") || is("-noprint") || is("-allowsmall") ||
      is("-nooverlap") || is("-skipnames") || is("-quiet"))
    return ArgRole::Flag;
  if (IntOptionTarget(option) != nullptr)
    return IntValue(value) >= 1 ? ArgRole::Value : ArgRole::Stop;
  if (is("-exp")) return ExponentAccepted(ExponentValue(value)) ? ArgRole::Value : ArgRole::Stop;
  if (is("-xmloutput") || is("-filter"))
    return NoteOutputPath(option, value) ? ArgRole::Value : ArgRole::Stop;
  if (is("-o")) {
    // FORMAT=FILE: each format has a stream of its own; standard output is
    // no file, and a value without '=' is refused by the walk.
    const char *equals = std::strchr(value, '=');
    if (equals == nullptr) return ArgRole::Stop;
    if (NamesStandardOutput(value)) return ArgRole::Value;
    std::string slot = std::string("-o ") + std::string(value, equals);
    return NoteOutputPath(slot, equals + 1) ? ArgRole::Value : ArgRole::Stop;
  }
  return ArgRole::Stop;
}

// Whether an -o option sends a format to standard output, found before the
// banner by the walk of RunProgram over the command line (flags applied
// twice set the same values).
bool OutputGoesToStdout(int argc, char **argv) {
  if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "-help") == 0)
    return false;
  bool fastaGiven = false;
  for (int i = 1; i < argc - 1 && std::strcmp(argv[i], "-s") != 0;) {
    if (ApplyFlagOption(argv[i], fastaGiven)) {
      i += 1;
    } else {
      if (std::strcmp(argv[i], "-o") == 0 && NamesStandardOutput(argv[i + 1])) return true;
      i += 2;
    }
  }
  return false;
}

void WriteXmlHead() {
  std::time_t t = std::time(nullptr);
  std::snprintf(now, sizeof now, "%s", std::ctime(&t));
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", output_file);
  std::fputs("<quarn>\n", output_file);
  std::fprintf(output_file, "<time>%s</time>\n", now);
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
  std::fputs("</parameters>\n", f);
  std::fputs("<results>\n", f);
}

// Opens the sequence file and measures its text.
FILE *OpenInput(const char *path) {
  std::int64_t length = 0;
  FILE *file = OpenSequenceInput(path, length);
  NoteInputFile(file);
  inputLength = ClampLength(length);
  return file;
}

// The checks and derived values, in their fixed order.
void CheckParameters(bool commandLine, bool fastaGiven) {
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

void RunProgram(int argc, char **argv) {
  RegisterRunEnd();
  programName = argv[0];
  // The long forms are for pipelines: one line or the help text, no banner,
  // and success.
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    PutLine("quarn " QUARN_VERSION);
    EndRun(status::kSuccess, Closing::None);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    help();
    EndRun(status::kSuccess, Closing::None);
  }
  init_limits();
  if (OutputGoesToStdout(argc, argv)) RouteStandardOutput();
  if (textReport) logo();
  if (argc < 2) toofew();
  if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "-help") == 0) {
    help();
    EndRun(status::kUsage, Closing::None);
  }

  CheckOutputPaths(argc, argv, ProbeOption);

  bool commandLine = false;
  bool fastaGiven = false;
  int i = 1;
  while (i < argc - 1 && !commandLine) {
    const char *option = argv[i];
    if (std::strcmp(option, "-s") == 0) {
      commandLine = true;
      i += 1;
    } else if (ApplyFlagOption(option, fastaGiven)) {
      i += 1;
    } else if (ApplyValueOption(option, argv[i + 1])) {
      i += 2;
    } else {
      std::fprintf(Err(), "Error: unrecognized option : %s.\n", option);
      wrongcall();
      EndRun(status::kUsage, Closing::None);
    }
  }
  if (i >= argc) toofew();
  const char *input = argv[i];
  NoteRunForReport(argc, argv, commandLine ? nullptr : input);

  if (xmloutput) WriteXmlHead();
  FILE *file = nullptr;
  if (commandLine)
    inputLength = ClampLength(static_cast<std::int64_t>(std::strlen(input)));
  else
    file = OpenInput(input);
  CheckParameters(commandLine, fastaGiven);
  if (xmloutput) WriteXmlParameters(commandLine, input);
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
          std::fputs("Error: fasta file must start with '>'\n", Err());
          EndRun(status::kFastaWithoutHeader, Closing::Results);
        }
        ProcessFastaRecords(file);
      }
      NoteInputFile(nullptr);
      std::fclose(file);
    }
  });
}
