/*
 * Launches the quarn binary as a child process for the tests and hands back its output and exit
 * status, with helpers for the files and directories around such runs. The RunQuarn variants
 * differ in how they prepare input, limits and arguments, and all end in RunQuarnReading, which
 * forks, redirects the streams to files, executes the binary and waits for it. Directories come
 * from MakeTempDir, which records them in one process-wide list that RemoveTempDirs or a normal
 * process exit empties.
 */
#include "support/run_quarn.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// The directories made by MakeTempDir, each with the process that made it: a
// child forked from a test that exits must leave its parent's directories be.
class MadeDirs {
 public:
  ~MadeDirs() { RemoveAll(); }

  void Add(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    dirs_.emplace_back(std::move(path), getpid());
  }

  void RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A forked child inherits a copy of the list, so the recorded process id decides what is
    // deleted; clearing afterwards changes only the calling process's copy. File system errors go
    // into `ignored` instead of being thrown, which matters because the destructor takes this path
    // too. A directory that is already gone is no error.
    for (const auto &[path, owner] : dirs_) {
      std::error_code ignored;
      if (owner == getpid()) std::filesystem::remove_all(path, ignored);
    }
    dirs_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, pid_t>> dirs_;
};

// The list is built on first use and destroyed at normal exit, which triggers the last removal.
// Leaving through _exit skips that.
MadeDirs &Made() {
  static MadeDirs made;
  return made;
}

}  // namespace

std::string MakeTempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base ? base : "/tmp") + "/quarn-test-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in a null
  // character.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Made().Add(buf.data());
  return std::string(buf.data());
}

void RemoveTempDirs() { Made().RemoveAll(); }

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

namespace {

// Runs quarn as RunQuarn does, with standard input read from `input` when it
// is a descriptor (-1: inherited), the standard descriptors `closed` closed,
// and the limit `limit` on the resource `resource` when one is given (-1:
// none).
RunResult RunQuarnReading(int input, const std::vector<std::string> &args, const std::string &dir,
                          const std::string &argv0, const std::vector<int> &closed = {},
                          int resource = -1, rlim_t limit = 0) {
  // Output goes to files rather than pipes, so the child can write any amount while the parent
  // simply waits.
  std::string tmp = MakeTempDir();
  std::string outPath = tmp + "/stdout", errPath = tmp + "/stderr";
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The redirections come before the closing: a later dup2 would reopen a descriptor listed in
    // `closed`. The files are also opened before chdir, so a relative temporary path still
    // resolves from the test's directory.
    dup2(o, 1);
    dup2(e, 2);
    if (input >= 0) dup2(input, 0);
    for (int fd : closed) close(fd);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(125);
    // Soft and hard limit are equal, and they are set in the child, so the test process keeps its
    // own limits.
    const rlimit bound{limit, limit};
    if (resource >= 0 && setrlimit(resource, &bound) != 0) _exit(125);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(argv0.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUARN_BINARY, argv.data());
    // Reached only when execv fails. _exit keeps the child from flushing stdio buffers copied from
    // the test or running its exit handlers.
    _exit(126);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult r;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  // An exit with 3 gives 3; death by signal 6 gives 134.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  rmdir(tmp.c_str());
  return r;
}

}  // namespace

RunResult RunQuarn(const std::vector<std::string> &args, const std::string &dir,
                   const std::string &argv0) {
  return RunQuarnReading(-1, args, dir, argv0);
}

RunResult RunQuarnWithStreams(const std::vector<std::string> &args, const std::string &dir,
                              const std::string &input, const std::vector<int> &closed,
                              unsigned long fileSizeLimit) {
  // Opened in the parent, so a relative `input` is resolved from the test's directory, not from
  // `dir`.
  int fd = input.empty() ? -1 : open(input.c_str(), O_RDONLY);
  if (!input.empty() && fd < 0) throw std::runtime_error("cannot open " + input);
  RunResult r = RunQuarnReading(fd, args, dir, "quarn", closed, fileSizeLimit > 0 ? RLIMIT_FSIZE : -1,
                                fileSizeLimit);
  if (fd >= 0) close(fd);
  return r;
}

RunResult RunQuarnLimited(const std::vector<std::string> &args, const std::string &dir, int resource,
                          unsigned long limit) {
  return RunQuarnReading(-1, args, dir, "quarn", {}, resource, limit);
}

RunResult RunQuarnWithInput(const std::vector<std::string> &args, const std::string &input,
                            const std::string &dir) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  // A writer of its own, so that a run that stops reading early cannot block
  // or kill the test.
  pid_t writer = fork();
  if (writer < 0) throw std::runtime_error("fork failed");
  if (writer == 0) {
    // With its own read end open, the writer would never notice that quarn had stopped reading,
    // and would block on a full pipe.
    close(ends[0]);
    for (size_t done = 0; done < input.size();) {
      ssize_t put = write(ends[1], input.data() + done, input.size() - done);
      if (put <= 0) _exit(1);
      // write may accept only part of the data, so the loop resumes after the bytes already taken.
      done += static_cast<size_t>(put);
    }
    _exit(0);
  }
  // quarn sees end of input only once every write end is closed, including this one.
  close(ends[1]);
  RunResult r = RunQuarnReading(ends[0], args, dir, "quarn");
  // Must precede the waitpid: while this read end is open, a writer with input left over would
  // wait forever.
  close(ends[0]);
  waitpid(writer, nullptr, 0);
  return r;
}

std::string Banner() {
  return "\n"
         " *****************************************************************************\n"
         " *                              quarn 2.5                                    *\n"
         " *                                                                           *\n"
         " *                Finding tandem repeats in DNA sequences                    *\n"
         " *                                                                           *\n"
         " *                      https://quarn.invalid                                *\n"
         " *****************************************************************************\n"
         "\n";
}

// `dir`, when given, receives the path of the new directory, so the caller can look at what the
// run left there. The sequence file is written only if some argument is "@".
RunResult RunQuarnOnFile(std::vector<std::string> args, const std::string &file, std::string *dir) {
  std::string where = MakeTempDir();
  if (dir != nullptr) *dir = where;
  std::string path = where + "/seq.fa";
  for (auto &a : args)
    if (a == "@") {
      a = path;
      WriteFile(path, file);
    }
  return RunQuarn(args, where);
}

// A directory that cannot be opened gives an empty list, as an empty one does. Sorting is needed
// because readdir promises no order.
std::vector<std::string> DirEntries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunShell(const std::string &command, int *status) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  *status = pclose(pipe);
  return out;
}

std::string MaskXmlTime(const std::string &xml) {
  static const std::regex stamp("<time>[^<]*</time>");
  return std::regex_replace(xml, stamp, "<time>TIME</time>");
}
