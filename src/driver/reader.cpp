#include "driver/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/status.h"
#include "common/streams.h"

namespace {

// Bytes moved per read: the stream buffer, the decompression buffer and the
// chunks of a copy.
constexpr std::size_t kChunk = std::size_t{1} << 18;

struct TextSource {
  int fd = -1;            // the file, or its temporary copy
  bool ownsFd = false;    // fd is not standard input
  gzFile gz = nullptr;    // set when the text is gzip-compressed
  std::int64_t measured = 0;  // bytes of text learned at start
  std::int64_t left = 0;      // bytes still to deliver
  bool probed = false;    // the byte after the measured text was looked for
  bool grew = false;      // ... and found
  bool broken = false;    // the last read failed on broken gzip data
  std::string path;
  std::string failure;    // message of that failure
};

// The run reads one input.
TextSource source;
// The stream's buffer: static, so that it outlives the stream however the
// run ends.
char streamBuffer[kChunk];

// `error`: the system's reason, an errno value.
[[noreturn]] void CannotOpen(const char *path, int error) {
  std::fprintf(Err(), "Error: Cannot open file '%s': %s\n", path, std::strerror(error));
  // A name that starts with a dash is most likely an option put last.
  if (path[0] == '-' && path[1] != '\0')
    std::fputs(kSequenceFileLast, Err());
  EndRun(status::kCannotOpenInput, Closing::Head);
}

[[noreturn]] void CannotRead(const char *path) {
  std::fprintf(Err(), "Error: Cannot read file '%s'!\n", path);
  EndRun(status::kCannotOpenInput, Closing::Head);
}

// The message for broken gzip data that zlib reported with `code` and its
// text `what`: empty for no broken data (a failure of the file system is
// none).
std::string GzipMessage(int code, const char *what, const std::string &path) {
  if (code == Z_OK || code == Z_ERRNO) return "";
  if (code == Z_BUF_ERROR) return "Error: the gzip data of file '" + path + "' is truncated\n";
  if (code == Z_MEM_ERROR)
    return "Error: Not enough memory to decompress the gzip data of file '" + path + "'\n";
  return "Error: the gzip data of file '" + path + "' is corrupt (" + what + ")\n";
}

// The message for broken gzip data behind the last reads of `gz`. zlib ends
// a truncated stream as if it were complete and only records the fact.
std::string GzipFailure(gzFile gz, const std::string &path) {
  int code = Z_OK;
  const char *what = gzerror(gz, &code);
  // zlib's message starts with its own name for the file.
  const char *colon = std::strstr(what, ": ");
  if (colon != nullptr) what = colon + 2;
  return GzipMessage(code, what, path);
}

[[noreturn]] void BrokenGzip(const std::string &message) {
  std::fputs(message.c_str(), Err());
  EndRun(status::kBrokenGzip, Closing::Head);
}

// A gzip reader of `fd` from its offset `base`, leaving `fd` itself open.
gzFile OpenGzip(int fd, off_t base, const char *path) {
  int copy = dup(fd);
  if (copy < 0 || lseek(copy, base, SEEK_SET) < 0) CannotRead(path);
  gzFile gz = gzdopen(copy, "rb");
  if (gz == nullptr) CannotRead(path);
  gzbuffer(gz, kChunk);
  return gz;
}

// Copies the stream `in` whole into an unlinked temporary file and returns
// that file, positioned at its start.
int CopyToTemporary(int in, const char *path, std::int64_t &copied) {
  const char *dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  std::string name = std::string(dir) + "/quarn-input-XXXXXX";
  std::vector<char> buffer(kChunk);
  auto fail = [&](const char *what) {
    std::fprintf(Err(), "Error: cannot copy '%s' to a temporary file in %s (%s: %s)\n", path, dir,
                 what, std::strerror(errno));
    EndRun(status::kNoTemporaryCopy, Closing::Head);
  };
  // A file without a name, which no end of the process can leave behind;
  // where the file system cannot make one, a named file unlinked at once.
  int out = open(dir, O_TMPFILE | O_RDWR, 0600);
  if (out < 0) {
    out = mkstemp(name.data());
    if (out < 0) fail("mkstemp");
    unlink(name.c_str());
  }
  copied = 0;
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) CannotRead(path);
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) fail("write");
      done += put;
    }
    copied += got;
  }
  if (lseek(out, 0, SEEK_SET) < 0) fail("lseek");
  return out;
}

bool StartsWithGzipMagic(int fd, off_t base) {
  unsigned char magic[2];
  return pread(fd, magic, 2, base) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// The length of the decompressed text of `fd` from `base`: a first pass over
// the whole data, which also finds broken data before any window is
// searched. The data is one gzip member or several in a row, and nothing
// else: bytes after a member that do not start another one end the run, as
// they would otherwise be dropped without a word (zlib's reader ignores
// them).
std::int64_t MeasureGzip(int fd, off_t base, const char *path) {
  z_stream z{};
  // 16 + 15: gzip members only, with the largest window.
  int code = inflateInit2(&z, 16 + 15);
  if (code != Z_OK) BrokenGzip(GzipMessage(code, "", path));
  std::vector<unsigned char> in(kChunk);
  std::vector<unsigned char> out(kChunk);
  off_t next = base;        // where the next read starts
  bool inMember = true;     // the first member starts at base
  std::int64_t length = 0;
  for (;;) {
    if (z.avail_in == 0) {
      ssize_t got;
      do got = pread(fd, in.data(), in.size(), next);
      while (got < 0 && errno == EINTR);
      if (got < 0) CannotRead(path);
      if (got == 0) break;
      next += got;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
    }
    if (!inMember) {
      off_t start = next - static_cast<off_t>(z.avail_in);
      if (!StartsWithGzipMagic(fd, start)) {
        BrokenGzip("Error: the gzip data of file '" + std::string(path) +
                   "' is corrupt (the data from byte offset " + std::to_string(start - base) +
                   " on is not a gzip member)\n");
      }
      inflateReset(&z);
      inMember = true;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    code = inflate(&z, Z_NO_FLUSH);
    length += static_cast<std::int64_t>(out.size() - z.avail_out);
    if (code == Z_STREAM_END) {
      inMember = false;
    } else if (code != Z_OK) {
      BrokenGzip(GzipMessage(code, z.msg != nullptr ? z.msg : "compressed data error", path));
    }
  }
  inflateEnd(&z);
  if (inMember) BrokenGzip(GzipMessage(Z_BUF_ERROR, "", path));
  return length;
}

ssize_t ReadRaw(TextSource &s, char *buffer, std::size_t size) {
  if (s.gz == nullptr) {
    ssize_t got;
    do got = read(s.fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
  }
  int got = gzread(s.gz, buffer, static_cast<unsigned>(size));
  if (got <= 0) {
    s.failure = GzipFailure(s.gz, s.path);
    s.broken = !s.failure.empty();
  }
  if (s.broken) {
    errno = EIO;
    return -1;
  }
  return got;
}

// The stream's read: the text up to its measured length, never beyond.
ssize_t ReadText(void *cookie, char *buffer, std::size_t size) {
  TextSource &s = *static_cast<TextSource *>(cookie);
  if (s.left == 0) {
    if (!s.probed) {
      char extra;
      s.probed = true;
      s.grew = ReadRaw(s, &extra, 1) > 0;
      s.broken = false;
    }
    return 0;
  }
  std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(s.left, static_cast<std::int64_t>(size)));
  ssize_t got = ReadRaw(s, buffer, want);
  if (got > 0) s.left -= got;
  return got;
}

int CloseText(void *cookie) {
  TextSource &s = *static_cast<TextSource *>(cookie);
  if (s.grew)
    std::fprintf(Out(), "Warning: file '%s' grew while it was read; only its first %lld bytes were read\n",
                s.path.c_str(), static_cast<long long>(s.measured));
  int status = s.gz != nullptr && gzclose(s.gz) != Z_OK ? -1 : 0;
  if (s.ownsFd && close(s.fd) != 0) status = -1;
  s.gz = nullptr;
  s.fd = -1;
  return status;
}

}  // namespace

// A directory opens but cannot be read: it counts as a file that cannot be
// opened.
FILE *OpenSequenceInput(const char *path, std::int64_t &length) {
  bool standardInput = std::strcmp(path, "-") == 0;
  int fd = standardInput ? STDIN_FILENO : open(path, O_RDONLY);
  // Standard input open for writing only holds the place of a closed one.
  if (fd < 0 || (fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) CannotOpen(path, fd < 0 ? errno : EBADF);
  struct stat info;
  if (fstat(fd, &info) != 0) CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) CannotOpen(path, EISDIR);

  off_t base = 0;
  if (S_ISREG(info.st_mode)) {
    if (standardInput) base = std::max<off_t>(lseek(fd, 0, SEEK_CUR), 0);
    length = std::max<std::int64_t>(static_cast<std::int64_t>(info.st_size) - base, 0);
  } else {
    int copy = CopyToTemporary(fd, path, length);
    if (!standardInput) close(fd);
    fd = copy;
  }

  source = TextSource{};
  source.path = path;
  source.fd = fd;
  source.ownsFd = fd != STDIN_FILENO || !standardInput;
  if (StartsWithGzipMagic(fd, base)) {
    length = MeasureGzip(fd, base, path);
    source.gz = OpenGzip(fd, base, path);
  }
  source.measured = length;
  source.left = length;

  cookie_io_functions_t io = {ReadText, nullptr, nullptr, CloseText};
  FILE *file = fopencookie(&source, "r", io);
  if (file == nullptr) CannotRead(path);
  std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
  return file;
}

void EndOnBrokenInput(Closing closing) {
  if (!source.broken) return;
  std::fputs(source.failure.c_str(), Err());
  EndRun(status::kBrokenGzip, closing);
}
