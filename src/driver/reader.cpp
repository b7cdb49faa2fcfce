#include "driver/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>
#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/thread_pool.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/params.h"
#include "common/status.h"
#include "common/streams.h"

namespace {

// Bytes moved per read: the stream buffer, the decompression buffer and the
// chunks of a copy.
constexpr std::size_t kChunk = std::size_t{1} << 18;

struct TextSource {
  int fd = -1;            // the file, or its temporary copy
  bool ownsFd = false;    // fd is not standard input
  off_t base = 0;         // where the data starts in fd
  gzFile gz = nullptr;    // set when the text is gzip-compressed (read by zlib)
  bool blocked = false;   // set instead when it is BGZF through and through,
  BGZF *bgzf = nullptr;   // ... read by this once the first read opens it
  hts_tpool *pool = nullptr;  // the threads that decompress its blocks to read them (-t n)
  std::int64_t delivered = 0;  // bytes of text read from bgzf so far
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

// A BGZF reader of the data, decompressing on the source's threads when it
// has some; null when the library cannot open it (zlib then reads the data,
// or says why it cannot).
BGZF *OpenBgzf(const TextSource &s) {
  int copy = dup(s.fd);
  if (copy < 0) return nullptr;
  BGZF *bgzf = lseek(copy, s.base, SEEK_SET) == s.base ? bgzf_dopen(copy, "r") : nullptr;
  if (bgzf == nullptr) {
    close(copy);
    return nullptr;
  }
  if (s.pool != nullptr && bgzf_thread_pool(bgzf, s.pool, 0) != 0) {
    bgzf_close(bgzf);
    return nullptr;
  }
  return bgzf;
}

void ReleaseBgzf(TextSource &s) {
  if (s.bgzf != nullptr) bgzf_close(s.bgzf);
  if (s.pool != nullptr) hts_tpool_destroy(s.pool);
  s.bgzf = nullptr;
  s.pool = nullptr;
}

std::uint32_t LittleEndian32(const unsigned char *p) {
  return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The library checks each block's data against its CRC but, unlike zlib,
// neither its stated length nor the header flags beyond the extra field. So
// that BGZF data reads exactly as zlib would read it, the compressed bytes
// [from, to) of the data must be blocks whose flags are the extra field
// alone, empty ones (stated length 0) and, when `last` >= 0, a last one that
// states `last` bytes.
bool BlocksAsZlibReadsThem(const TextSource &s, off_t from, off_t to, std::int64_t last) {
  while (from < to) {
    unsigned char head[18], size[4];
    if (pread(s.fd, head, sizeof head, s.base + from) != sizeof head || head[3] != 4) return false;
    off_t end = from + (head[16] | head[17] << 8) + 1;
    if (end > to || pread(s.fd, size, sizeof size, s.base + end - 4) != sizeof size) return false;
    std::uint32_t stated = end == to && last >= 0 ? static_cast<std::uint32_t>(last) : 0;
    if (LittleEndian32(size) != stated) return false;
    from = end;
  }
  return true;
}

// The length of the text of BGZF data, decompressed block by block; -1 when
// anything in it is not plain BGZF that zlib would read to the same text
// (broken data, a member of plain gzip, a trailer the library does not
// check), for zlib's own measure to judge. On one thread: htslib 1.16 loses
// memory of its thread pool on each block that fails, and broken data is
// what the measure finds. Closes `bgzf`, a reader of the data not yet read.
std::int64_t MeasureBgzf(const TextSource &s, BGZF *bgzf) {
  std::int64_t length = 0;
  off_t checked = 0;  // the compressed bytes checked so far
  bool clean = true;
  for (;;) {
    if (bgzf_read_block(bgzf) != 0 || bgzf->is_gzip) {
      clean = false;
      break;
    }
    if (bgzf->block_length == 0) break;
    // The library has read up to the block's end, from where the last block
    // ended (passing over empty blocks between them).
    off_t end = htell(bgzf->fp);
    if (!BlocksAsZlibReadsThem(s, checked, end, bgzf->block_length)) {
      clean = false;
      break;
    }
    length += bgzf->block_length;
    checked = end;
  }
  bgzf_close(bgzf);
  struct stat info;
  if (!clean || fstat(s.fd, &info) != 0 || !BlocksAsZlibReadsThem(s, checked, info.st_size - s.base, -1))
    return -1;
  return length;
}

// Reading BGZF data failed (it changed since its measure): zlib takes over
// where the library stopped, so that the text up to the damage and the
// message are the ones zlib gives.
void ContinueWithZlib(TextSource &s) {
  s.blocked = false;
  ReleaseBgzf(s);
  s.gz = OpenGzip(s.fd, s.base, s.path.c_str());
  std::vector<char> skipped(kChunk);
  for (std::int64_t left = s.delivered; left > 0;) {
    int got = gzread(s.gz, skipped.data(), static_cast<unsigned>(std::min<std::int64_t>(left, kChunk)));
    if (got <= 0) {
      s.failure = GzipFailure(s.gz, s.path);
      s.broken = !s.failure.empty();
      return;
    }
    left -= got;
  }
}

ssize_t ReadRaw(TextSource &s, char *buffer, std::size_t size) {
  if (s.blocked) {
    // Opened at the first read: a file damaged in place after its measure
    // is found as soon as zlib's reader would find it.
    if (s.bgzf == nullptr) s.bgzf = OpenBgzf(s);
    ssize_t got = s.bgzf != nullptr ? bgzf_read(s.bgzf, buffer, size) : -1;
    if (got >= 0) {
      s.delivered += got;
      return got;
    }
    ContinueWithZlib(s);
    if (s.broken) {
      errno = EIO;
      return -1;
    }
  }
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
  ReleaseBgzf(s);
  if (s.ownsFd && close(s.fd) != 0) status = -1;
  s.gz = nullptr;
  s.fd = -1;
  return status;
}

// Sets `length` to the length of the gzip text of `s` and makes `s` ready to
// read it: BGZF data (the library tells it by its header) through the
// library, read on -t threads when the run has more than one; other gzip
// data, and BGZF data the library does not read as zlib would, through zlib.
void OpenCompressed(TextSource &s, std::int64_t &length) {
  BGZF *reader = OpenBgzf(s);
  if (reader != nullptr && bgzf_compression(reader) != bgzf) {
    bgzf_close(reader);
    reader = nullptr;
  }
  if (reader != nullptr) {
    // The library's messages: the run words its own.
    hts_set_log_level(HTS_LOG_OFF);
    length = MeasureBgzf(s, reader);
    s.blocked = length >= 0;
    if (s.blocked) {
      if (threads > 1) s.pool = hts_tpool_init(threads);
      return;
    }
  }
  length = MeasureGzip(s.fd, s.base, s.path.c_str());
  s.gz = OpenGzip(s.fd, s.base, s.path.c_str());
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
  source.base = base;
  if (StartsWithGzipMagic(fd, base)) OpenCompressed(source, length);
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
