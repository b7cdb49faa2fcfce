#include "driver/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/status.h"
#include "common/fatal.h"

namespace fs = std::filesystem;

namespace {

// A file named on the command line, as far as it can be told apart from
// another one without creating it.
struct NamedFile {
  std::string slot;    // the stream that writes it; empty for the input
  const char *spelled; // the path as given
  bool exists;         // a file is there (links followed)
  bool regular;        // ... and it is a regular file
  fs::path resolved;   // absolute, links and dot components resolved
  bool last;           // the last path of its slot: the one its stream writes
};

std::vector<NamedFile> outputs;

// A dangling symbolic link is followed to the file that creating it makes.
fs::path FollowDanglingLinks(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// Describes `path`; false when it does not exist and its directory does not
// either, so that the file cannot be created.
bool Describe(const char *path, NamedFile &file) {
  std::error_code ec;
  file.spelled = path;
  if (*path == '\0') return false;
  fs::file_status status = fs::status(path, ec);
  file.exists = fs::exists(status);
  file.regular = fs::is_regular_file(status);
  if (file.exists) {
    file.resolved = fs::canonical(path, ec);
    return true;
  }
  fs::path target = FollowDanglingLinks(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec)) return false;
  file.resolved = fs::weakly_canonical(fs::absolute(target, ec), ec);
  return true;
}

// Two names of one file: the same device and inode when both exist, or the
// same resolved path. Devices, pipes and the like are shared on purpose
// (two streams to /dev/null) and never count.
bool SameFile(const NamedFile &a, const NamedFile &b) {
  if ((a.exists && !a.regular) || (b.exists && !b.regular)) return false;
  std::error_code ec;
  if (a.exists && b.exists) return fs::equivalent(a.spelled, b.spelled, ec);
  return !a.resolved.empty() && a.resolved == b.resolved;
}

// Whether the existing regular file `file` is the one standard input reads:
// the same device and inode.
bool IsStandardInput(const NamedFile &file) {
  struct stat in;
  struct stat out;
  if (!file.exists || !file.regular || fstat(STDIN_FILENO, &in) != 0 || !S_ISREG(in.st_mode))
    return false;
  return stat(file.spelled, &out) == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

[[noreturn]] void Refuse(const char *format, const char *a, const char *b = nullptr) {
  std::fprintf(stderr, format, a, b);
  EndRun(status::kOutputClash, Closing::None);
}

}  // namespace

bool NoteOutputPath(const std::string &slot, const char *path) {
  NamedFile file;
  if (!Describe(path, file)) return false;
  file.slot = slot;
  file.last = true;
  for (NamedFile &earlier : outputs)
    if (earlier.slot == slot) earlier.last = false;
  outputs.push_back(file);
  return true;
}

void CheckOutputPaths(int argc, char **argv, ArgProbe probe) {
  outputs.clear();
  // The same steps as the option walk of the run.
  bool commandLine = false;
  bool stopped = false;
  int i = 1;
  while (i < argc - 1 && !commandLine && !stopped) {
    switch (probe(argv[i], argv[i + 1])) {
      case ArgRole::Sequence: commandLine = true; i += 1; break;
      case ArgRole::Flag: i += 1; break;
      case ArgRole::Value: i += 2; break;
      case ArgRole::Stop: stopped = true; break;
    }
  }
  // Every output is created even when the walk stops after it, so none may
  // be the input file. Streams write only when the walk ends well.
  if (!commandLine && i < argc) {
    NamedFile input;
    if (std::strcmp(argv[argc - 1], "-") == 0) {
      // Standard input redirected from a file is that file.
      for (const NamedFile &out : outputs)
        if (IsStandardInput(out)) Refuse("Error: output file '%s' is the input file\n", out.spelled);
    } else if (Describe(argv[argc - 1], input) && input.exists && input.regular) {
      for (const NamedFile &out : outputs)
        if (SameFile(out, input)) Refuse("Error: output file '%s' is the input file\n", out.spelled);
    }
  }
  if (stopped || i >= argc) return;
  for (size_t b = 0; b < outputs.size(); ++b) {
    for (size_t a = 0; a < b; ++a) {
      if (!outputs[a].last || !outputs[b].last) continue;
      if (SameFile(outputs[a], outputs[b]))
        Refuse("Error: output file '%s' is also written as '%s'\n", outputs[b].spelled,
               outputs[a].spelled);
    }
  }
}
