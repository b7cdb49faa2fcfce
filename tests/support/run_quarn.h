// Runs the built quarn binary and captures what it writes.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status;       // exit status, or 128 + signal number
};

// Runs quarn with `args` (argv[1..]) in directory `dir` (empty: the current one).
// `argv0` is what the program sees as its name.
RunResult RunQuarn(const std::vector<std::string> &args, const std::string &dir = "",
                   const std::string &argv0 = "quarn");

// Runs quarn as RunQuarn does under the limit `limit` (bytes) on the system
// resource `resource` (RLIMIT_AS, RLIMIT_FSIZE, ...; see setrlimit).
RunResult RunQuarnLimited(const std::vector<std::string> &args, const std::string &dir, int resource,
                          unsigned long limit);

// Runs quarn as RunQuarn does, with `input` fed to its standard input
// through a pipe.
RunResult RunQuarnWithInput(const std::vector<std::string> &args, const std::string &input,
                            const std::string &dir = "");

// Runs quarn as RunQuarn does, with standard input read from the file
// `input` (empty: inherited), the standard descriptors in `closed` (0, 1
// or 2) closed, and files written limited to `fileSizeLimit` bytes (0: no
// limit); what a closed stream would have carried is not captured.
RunResult RunQuarnWithStreams(const std::vector<std::string> &args, const std::string &dir,
                              const std::string &input, const std::vector<int> &closed,
                              unsigned long fileSizeLimit = 0);

// A fresh empty directory under the system's temporary directory. It is
// removed, with all it holds, at the end of the test that made it
// (test_main.cpp), or when the process exits: the child of a death test ends
// inside the test.
std::string MakeTempDir();
// Removes every directory this process has made with MakeTempDir so far.
void RemoveTempDirs();
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &text);

// Runs `command` with the shell: its standard output, and its wait status in
// `status`.
std::string RunShell(const std::string &command, int *status);

// The banner every run starts with.
std::string Banner();

// Runs quarn in a fresh directory `dir` (made when empty) after writing
// `file` to dir/seq.fa; every argument "@" stands for the path of that file.
RunResult RunQuarnOnFile(std::vector<std::string> args, const std::string &file,
                         std::string *dir = nullptr);

// The names in directory `dir` (no "." or ".."), sorted.
std::vector<std::string> DirEntries(const std::string &dir);

// `xml` with the time stamp of its head replaced by a fixed text, so that
// reports of two runs can be compared.
std::string MaskXmlTime(const std::string &xml);
