#include "driver/jobs.h"

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "approximate/runs.h"
#include "common/fatal.h"
#include "common/handover.h"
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

// What one piece writes, in the order written: runs of bytes of one stream,
// and the steps the writer runs between them.
struct Log {
  struct Chunk {
    Stream stream;
    std::string bytes;  // kStep: empty, the next step of `steps`
  };
  std::vector<Chunk> chunks;
  std::vector<std::function<void()>> steps;
  std::vector<RepRecord> reps;  // repetitions listed, for the -o outputs

  // Appends `other`, in its order.
  void Take(Log &other) {
    for (Chunk &chunk : other.chunks) {
      if (chunk.stream == kStep)
        chunks.push_back(std::move(chunk));
      else
        Append(chunk.stream, chunk.bytes.data(), chunk.bytes.size());
    }
    for (auto &step : other.steps) steps.push_back(std::move(step));
    reps.insert(reps.end(), std::make_move_iterator(other.reps.begin()),
                std::make_move_iterator(other.reps.end()));
  }

  void Append(Stream stream, const char *bytes, size_t size) {
    if (chunks.empty() || chunks.back().stream != stream) chunks.push_back({stream, std::string()});
    chunks.back().bytes.append(bytes, size);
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
std::deque<Piece *> pieces;  // not yet emitted, in input order
std::deque<Job *> work;      // not yet taken, in input order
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

ssize_t WriteToLog(void *cookie, const char *bytes, size_t size) {
  currentLog->Append(static_cast<Stream>(reinterpret_cast<std::intptr_t>(cookie)), bytes, size);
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

void NewReaderPiece() {
  readerPiece = new Piece;
  currentLog = &readerPiece->log;
  std::lock_guard<std::mutex> guard(lock);
  pieces.push_back(readerPiece);
}

// Emits one piece into the real streams.
void Replay(Piece *piece) {
  Log &log = piece->log;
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
      case kStep: log.steps[step++](); break;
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
    Replay(piece);
    if (piece->endsRun) FinishRun(piece->endCode);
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
    SearchFramedWindow(job->buffer.data() + 2, job->length, job->last);
    // A window that stopped before its run assembly leaves the periods it
    // was handed to the next one; the last window of a stretch drops them.
    job->TakeCarriedPeriods();
    if (job->last) ReleaseTransReps();
    PassCarriedPeriods(job);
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
    RunJob(job);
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
  started = true;
  // The threads live until the writer ends the run.
  int workers = 0;
  try {
    new std::thread(Writer);
    for (; workers < wanted; ++workers) new std::thread(Worker, streams[static_cast<size_t>(workers) + 1]);
  } catch (const std::system_error &) {
  }
  if (workers == 0) {
    input();
    EndRun(status::kSuccess, Closing::Results);
  }
  BufferThreadStreams(streams[0]);
  NewReaderPiece();
  bool ends = true;
  int code = 0;
  try {
    input();
    EndRun(status::kSuccess, Closing::Results);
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
  Job *job = new Job;
  job->isJob = true;
  job->index = nextJobIndex++;
  job->buffer.assign(window - 2, window + length + 1);
  job->length = length;
  job->last = last;
  job->from = CaptureWindowStart();
  if (lim >= 1) {
    job->in = carried;
    carried = last ? nullptr : std::make_shared<Baton>();
    job->out = carried;
  }
  {
    std::unique_lock<std::mutex> guard(lock);
    roomForJobs.wait(guard, [] { return pendingJobs < maxPendingJobs || stopAt != LONG_MAX; });
    if (stopAt != LONG_MAX) {
      delete job;
      throw ReaderStop{};
    }
    readerPiece->ready = true;
    pieces.push_back(job);
    work.push_back(job);
    pendingJobs += 1;
    workReady.notify_one();
    pieceReady.notify_one();
  }
  // The letters the next window shares with this one, as this window's
  // recoding leaves them, and the draws after it.
  if (length >= SetDblMinPer(minperiod)) RecodeLetters(window, length, threadDraws);
  NewReaderPiece();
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
  currentLog->chunks.push_back({kStep, std::string()});
  currentLog->steps.push_back(std::move(step));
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
