#include "driver/jobs.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "approximate/runs.h"
#include "common/fatal.h"
#include "common/handover.h"
#include "common/parallel.h"
#include "common/random.h"
#include "common/status.h"
#include "common/streams.h"
#include "common/window.h"
#include "driver/input.h"
#include "driver/progress.h"
#include "common/params.h"
#include "encoding/recode.h"
#include "output/outputs.h"
#include "common/records.h"

namespace {

// The streams a piece of output is written to, in the order of Replay.
enum Stream { kStdout, kStderr, kXml, kJunk, kStep };

// Room in `v` for `extra` more elements, made as push_back makes it.
template <class T>
void MakeRoom(std::vector<T> &v, size_t extra) {
  if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

// A step that the writer runs at its point of the output, with where the
// report stands there (the closing form of an end inside the step).
struct Step {
  std::function<void()> run;
  ReportPosition at;
};

// What one piece writes, in the order written: runs of bytes of one stream,
// and the steps the writer runs between them.
struct Log {
  struct Chunk {
    Stream stream;
    std::string bytes;  // kStep: empty, the next step of `steps`
  };
  std::vector<Chunk> chunks;
  std::vector<Step> steps;
  std::vector<RepRecord> reps;  // repetitions listed, for the -o outputs
  // Set when a write found no memory: the log then holds what was written
  // before it, and takes nothing more. Where the report stood at that
  // write, for the closing form the writer adds.
  bool lost = false;
  ReportPosition lostAt{Closing::None, 0};

  // Appends `other`, in its order. Room is made first, so that without
  // memory nothing is taken.
  void Take(Log &other) {
    if (lost) return;
    MakeRoom(chunks, other.chunks.size());
    MakeRoom(steps, other.steps.size());
    MakeRoom(reps, other.reps.size());
    for (Chunk &chunk : other.chunks) chunks.push_back(std::move(chunk));
    for (Step &step : other.steps) steps.push_back(std::move(step));
    reps.insert(reps.end(), std::make_move_iterator(other.reps.begin()),
                std::make_move_iterator(other.reps.end()));
    if (other.lost) Lose(other.lostAt);
  }

  void Lose(const ReportPosition &at) {
    lost = true;
    lostAt = at;
  }

  void Append(Stream stream, const char *bytes, size_t size) {
    if (!chunks.empty() && chunks.back().stream == stream) {
      try {
        chunks.back().bytes.append(bytes, size);
        return;
      } catch (const std::bad_alloc &) {
        // A long run of bytes grows into a block twice its size; without
        // that memory the bytes start a run of their own.
      }
    }
    chunks.push_back({stream, std::string(bytes, size)});
  }

  // Appends a step; without memory for it, nothing is appended.
  void AddStep(Step step) {
    if (lost) return;
    steps.push_back(std::move(step));
    try {
      chunks.push_back({kStep, std::string()});
    } catch (const std::bad_alloc &) {
      steps.pop_back();
      throw;
    }
  }
};

}  // namespace

struct HeldOutput {
  Log log;
};

namespace {

// The carried periods one window of a stretch leaves to the next.
struct Baton {
  bool passed = false;
  TransRep *periods = nullptr;
};

// A piece of output in input order: what the reader wrote between two
// windows, or a job.
struct Piece {
  Log log;
  bool ready = false;    // complete: the writer may emit it
  bool endsRun = false;  // the run ends after the piece, with endCode
  int endCode = 0;       // any status, negative ones included
  bool isJob = false;
  ReportPosition at{Closing::None, 0};  // where the report stands at the piece's start
  virtual ~Piece() = default;
};

struct Job : Piece, WindowHandover {
  long index = 0;             // jobs in input order
  std::vector<char> buffer;   // two zero bytes, the letters, a zero byte
  int length = 0;
  int last = 0;
  WindowStart from{};         // as the reader framed it; the draws at the window's first draw
  std::shared_ptr<Baton> in;  // from the previous window of the stretch
  std::shared_ptr<Baton> out; // to the next one
  bool tookCarried = false;

  void TakeCarriedPeriods() override;
  bool WaitsForCarriedPeriods() const override { return in && !tookCarried; }
  HeldOutput *HoldOutput() override;
  void EndHold() override;
  void WriteHeld(HeldOutput *output) override;
};

// The end of a job whose output will never be written because an earlier
// job ended the run.
struct JobCancelled {};

// Shared between the threads, under `lock`.
std::mutex lock;
std::condition_variable workReady;     // a job for the workers
std::condition_variable pieceReady;    // the first piece can be emitted
std::condition_variable roomForJobs;   // the reader may cut another job
std::condition_variable carriedReady;  // a baton was passed, or the run is ending
// Lists, not deques: a list takes no memory before its first element, so
// that the program's start allocates nothing that could fail past the fatal
// path.
std::list<Piece *> pieces;  // not yet emitted, in input order
std::list<Job *> work;      // not yet taken, in input order
long pendingJobs = 0;        // jobs cut and not yet emitted
long maxPendingJobs = 0;
long stopAt = LONG_MAX;      // index of the first job that ends the run

// Written before the threads start.
bool started = false;
FILE *realXml = nullptr;
FILE *realJunk = nullptr;

// Per thread.
constinit thread_local bool buffered = false;   // writes go to pieces
constinit thread_local Log *currentLog = nullptr;
constinit thread_local Job *currentJob = nullptr;

// Reader only.
Piece *readerPiece = nullptr;
long nextJobIndex = 0;
std::shared_ptr<Baton> carried;  // the baton the next window of the stretch takes

// Writer only.
std::vector<RepRecord> writerReps;  // listed since the last sequence was finished

// The write of a log stream. No exception may leave it: it is called from
// the C library, which cannot be unwound. It always reports the bytes as
// written, so that the stream stays whole; bytes that find no memory end
// what the log takes (Log::lost), and the writer ends the run there.
ssize_t WriteToLog(void *cookie, const char *bytes, size_t size) {
  Log &log = *currentLog;
  if (log.lost) return static_cast<ssize_t>(size);
  try {
    log.Append(static_cast<Stream>(reinterpret_cast<std::intptr_t>(cookie)), bytes, size);
  } catch (const std::bad_alloc &) {
    log.Lose(CurrentReportPosition());
  }
  return static_cast<ssize_t>(size);
}

// The streams of one thread that writes into logs: each write goes to the
// log that is current on the thread that writes.
struct LogStreams {
  FILE *out = nullptr;
  FILE *err = nullptr;
  FILE *xml = nullptr;
  FILE *junk = nullptr;
};

FILE *OpenLogStream(Stream stream) {
  cookie_io_functions_t io{};
  io.write = WriteToLog;
  FILE *f = fopencookie(reinterpret_cast<void *>(static_cast<std::intptr_t>(stream)), "w", io);
  if (f == nullptr) {
    // Before any thread starts, so the run still ends the one way.
    std::fputs("Error: Not enough memory for the output\n", stderr);
    EndRun(status::kNoMemoryWindow, Closing::Results);
  }
  // Each write reaches the log at once, so the streams keep their order.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

LogStreams OpenLogStreams() {
  LogStreams streams;
  streams.out = OpenLogStream(kStdout);
  streams.err = OpenLogStream(kStderr);
  if (realXml != nullptr) streams.xml = OpenLogStream(kXml);
  if (realJunk != nullptr) streams.junk = OpenLogStream(kJunk);
  return streams;
}

// Sends this thread's writes to the current log.
void BufferThreadStreams(const LogStreams &streams) {
  buffered = true;
  threadStdout = streams.out;
  threadStderr = streams.err;
  output_file = streams.xml;
  junkfile = streams.junk;
}

// A piece for what the reader writes from here on, at the reader's place in
// the report.
std::unique_ptr<Piece> NewReaderPiece() {
  auto piece = std::make_unique<Piece>();
  piece->at = CurrentReportPosition();
  return piece;
}

// Makes `piece` the reader's current piece; it is already among `pieces`.
void UseReaderPiece(std::unique_ptr<Piece> piece) {
  readerPiece = piece.release();
  currentLog = &readerPiece->log;
}

// Where the report stands at this point of the output, for an end there.
// Emits one piece into the real streams.
void Replay(Piece *piece) {
  Log &log = piece->log;
  SetReportPosition(piece->at);
  writerReps.insert(writerReps.end(), std::make_move_iterator(log.reps.begin()),
                    std::make_move_iterator(log.reps.end()));
  size_t step = 0;
  for (const Log::Chunk &chunk : log.chunks) {
    FILE *to = nullptr;
    switch (chunk.stream) {
      case kStdout: to = stdout; break;
      case kStderr: to = stderr; break;
      case kXml: to = output_file; break;
      case kJunk: to = junkfile; break;
      case kStep: {
        Step &next = log.steps[step++];
        SetReportPosition(next.at);
        next.run();
        break;
      }
    }
    if (to != nullptr) std::fwrite(chunk.bytes.data(), 1, chunk.bytes.size(), to);
  }
}

[[noreturn]] void Writer() {
  output_file = realXml;
  junkfile = realJunk;
  for (;;) {
    Piece *piece;
    {
      std::unique_lock<std::mutex> guard(lock);
      pieceReady.wait(guard, [] { return !pieces.empty() && pieces.front()->ready; });
      piece = pieces.front();
    }
    EndingOnNoMemory([piece] {
      Replay(piece);
      if (piece->log.lost) {
        // The output ends where the piece lost its first bytes.
        SetReportPosition(piece->log.lostAt);
        EndRunNoMemory();
      }
      if (piece->endsRun) FinishRun(piece->endCode);
    });
    {
      std::lock_guard<std::mutex> guard(lock);
      pieces.pop_front();
      if (piece->isJob) {
        pendingJobs -= 1;
        roomForJobs.notify_one();
      }
    }
    delete piece;
  }
}

// Hands this window's carried periods to the next window of the stretch.
void PassCarriedPeriods(Job *job) {
  if (!job->out) return;
  std::lock_guard<std::mutex> guard(lock);
  job->out->periods = maxTransRep;
  job->out->passed = true;
  maxTransRep = nullptr;
  carriedReady.notify_all();
}

void RunJob(Job *job) {
  currentJob = job;
  windowHandover = job;
  currentLog = &job->log;
  jobRecords = &job->log.reps;
  ApplyWindowStart(job->from);
  try {
    EndingOnNoMemory([job] {
      SearchFramedWindow(job->buffer.data() + 2, job->length, job->last);
      // A window that stopped before its run assembly leaves the periods it
      // was handed to the next one; the last window of a stretch drops them.
      job->TakeCarriedPeriods();
      if (job->last) ReleaseTransReps();
      PassCarriedPeriods(job);
    });
  } catch (const JobEnd &end) {
    job->endsRun = true;
    job->endCode = end.code;
    std::lock_guard<std::mutex> guard(lock);
    if (job->index < stopAt) stopAt = job->index;
    carriedReady.notify_all();
    roomForJobs.notify_all();
  } catch (const JobCancelled &) {
  }
  // A job cut short hands on nothing; its successors are never emitted.
  if (job->out && !job->out->passed) {
    std::lock_guard<std::mutex> guard(lock);
    job->out->passed = true;
    carriedReady.notify_all();
  }
  job->buffer = std::vector<char>();
  windowHandover = nullptr;
  currentJob = nullptr;
  currentLog = nullptr;
  jobRecords = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  job->ready = true;
  pieceReady.notify_one();
}

[[noreturn]] void Worker(LogStreams streams) {
  BufferThreadStreams(streams);
  for (;;) {
    Job *job;
    bool skip;
    {
      std::unique_lock<std::mutex> guard(lock);
      workReady.wait(guard, [] { return !work.empty(); });
      job = work.front();
      work.pop_front();
      skip = job->index > stopAt;
    }
    if (skip) continue;  // after the job that ends the run: never emitted
    HoldJobThread();
    RunJob(job);
    ReleaseJobThread();
  }
}

// The reader stops cutting jobs once one of them has ended the run.
struct ReaderStop {};

}  // namespace

void RunJobs(int threads, const std::function<void()> &input) {
  if (threads <= 1) {
    input();
    EndRun(status::kSuccess, Closing::Results);
  }
  realXml = output_file;
  realJunk = junkfile;
  // More workers than this gain nothing and could exhaust the system's
  // threads; since the output does not depend on their number, a larger -t
  // runs with this many, and with as many as the system starts when it
  // refuses one. None at all: the run goes on on this thread alone (the
  // process then ends past any thread already started, as below).
  constexpr int kMaxWorkers = 256;
  const int wanted = threads < kMaxWorkers ? threads : kMaxWorkers;
  maxPendingJobs = 2L * wanted;
  // Every stream a thread will write to is opened here, before any thread
  // starts, so that a failure ends the run as on one thread.
  std::vector<LogStreams> streams(static_cast<size_t>(wanted) + 1);
  for (LogStreams &s : streams) s = OpenLogStreams();
  // The reader's first piece, among the pieces before any thread can look.
  std::unique_ptr<Piece> first = NewReaderPiece();
  pieces.push_back(first.get());
  UseReaderPiece(std::move(first));
  started = true;
  // The threads a job does not hold are lent to the parallel steps of the
  // jobs that run (common/parallel.h).
  SetThreadBudget(wanted);
  // The threads live until the writer ends the run.
  int workers = 0;
  try {
    new std::thread(Writer);
    for (; workers < wanted; ++workers) new std::thread(Worker, streams[static_cast<size_t>(workers) + 1]);
  } catch (const std::system_error &) {
  } catch (const std::bad_alloc &) {
  }
  if (workers == 0) {
    input();
    EndRun(status::kSuccess, Closing::Results);
  }
  BufferThreadStreams(streams[0]);
  bool ends = true;
  int code = 0;
  try {
    EndingOnNoMemory([&input] {
      input();
      EndRun(status::kSuccess, Closing::Results);
    });
  } catch (const JobEnd &end) {
    code = end.code;
  } catch (const ReaderStop &) {
    ends = false;  // the writer ends the run at the job that ended it
  }
  {
    std::unique_lock<std::mutex> guard(lock);
    readerPiece->endsRun = ends;
    readerPiece->endCode = code;
    readerPiece->ready = true;
    pieceReady.notify_one();
    // Until the writer ends the process.
    std::condition_variable forever;
    forever.wait(guard, [] { return false; });
  }
  std::abort();
}

bool ThreadsStarted() { return started; }

bool JobsStarted() { return started && buffered && currentJob == nullptr; }

void QueueWindow(char *window, int length, int last) {
  // All that the hand-over needs is made first: without memory, nothing is
  // handed over and the reader's piece stays its own.
  auto job = std::make_unique<Job>();
  job->isJob = true;
  job->buffer.assign(window - 2, window + length + 1);
  job->length = length;
  job->last = last;
  job->from = CaptureWindowStart();
  job->at = job->from.report;
  std::shared_ptr<Baton> next = lim >= 1 && !last ? std::make_shared<Baton>() : nullptr;
  std::unique_ptr<Piece> after = NewReaderPiece();
  {
    std::unique_lock<std::mutex> guard(lock);
    roomForJobs.wait(guard, [] { return pendingJobs < maxPendingJobs || stopAt != LONG_MAX; });
    if (stopAt != LONG_MAX) throw ReaderStop{};
    pieces.push_back(job.get());
    try {
      work.push_back(job.get());
      try {
        pieces.push_back(after.get());
      } catch (const std::bad_alloc &) {
        work.pop_back();
        throw;
      }
    } catch (const std::bad_alloc &) {
      pieces.pop_back();
      throw;
    }
    job->index = nextJobIndex++;
    if (lim >= 1) {
      job->in = std::move(carried);
      carried = next;
      job->out = std::move(next);
    }
    readerPiece->ready = true;
    pendingJobs += 1;
    job.release();
    UseReaderPiece(std::move(after));
    workReady.notify_one();
    pieceReady.notify_one();
  }
  // The letters the next window shares with this one, as this window's
  // recoding leaves them, and the draws after it.
  if (length >= SetDblMinPer(minperiod)) RecodeLetters(window, length, threadDraws);
}

void Job::TakeCarriedPeriods() {
  if (tookCarried) return;
  tookCarried = true;
  if (!in) return;
  std::unique_lock<std::mutex> guard(lock);
  carriedReady.wait(guard, [this] { return in->passed || stopAt < index; });
  if (!in->passed) throw JobCancelled{};
  maxTransRep = in->periods;
  in->periods = nullptr;
}

HeldOutput *Job::HoldOutput() {
  HeldOutput *held = new HeldOutput;
  currentLog = &held->log;
  return held;
}

void Job::EndHold() { currentLog = &log; }

void Job::WriteHeld(HeldOutput *output) {
  currentLog->Take(output->log);
  delete output;
}

void QueueForWriter(std::function<void()> step) {
  currentLog->AddStep({std::move(step), CurrentReportPosition()});
}

void QueueSequenceForWriter(SequenceRecords seq) {
  QueueForWriter([seq = std::move(seq)]() mutable {
    seq.reps = std::move(writerReps);
    writerReps.clear();
    SortRecords(seq);
    WriteSequenceRecords(seq);
  });
}

void EndBufferedJob(int code) {
  if (buffered) throw JobEnd{code};
}

void RegisterRunEnd() {
  RunEndHooks hooks;
  hooks.endJob = EndBufferedJob;
  hooks.beforeClose = ProgressEnd;
  hooks.closeOutputs = CloseOutputs;
  hooks.threadsStarted = ThreadsStarted;
  SetRunEndHooks(hooks);
}
