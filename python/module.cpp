// The extension behind the quarn package: runs of the search (the library
// of the program, driver/library.h) without the interpreter's lock, and their
// repetitions as tuples the package turns into Repeat objects.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/library.h"

namespace py = pybind11;

namespace {

// Names and lines may hold any bytes but line ends: undecodable ones are
// kept as surrogates, as the interpreter keeps file names.
py::str Text(const std::string &bytes) {
  PyObject *text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The fields of Repeat in its order, the bed line last.
py::list Rows(const ListedSequence &seq) {
  py::list rows;
  py::str name = Text(seq.name);
  for (const ListedRepeat &r : seq.repeats) {
    py::object score = r.alignScore >= 0 ? py::object(py::int_(r.alignScore)) : py::object(py::none());
    rows.append(py::make_tuple(name, r.start, r.end, r.period, r.length, r.copies, r.errorRate,
                               py::str(r.unit), py::str(r.copiesText), score, r.insertions, r.deletions,
                               Text(r.bedLine)));
  }
  return rows;
}

// One run on one sequence: (status, message, warnings, rows).
py::tuple Find(const std::vector<std::string> &options, const py::bytes &sequence) {
  EmbeddedInput input;
  input.isSequence = true;
  input.text = sequence;
  std::vector<ListedSequence> found;
  EmbeddedEnd end;
  {
    py::gil_scoped_release unlocked;
    end = RunEmbedded(options, input, [&found](ListedSequence &&seq) { found.push_back(std::move(seq)); });
  }
  py::list rows;
  for (const ListedSequence &seq : found)
    for (auto row : Rows(seq)) rows.append(row);
  return py::make_tuple(end.status, Text(end.message), Text(end.warnings), rows);
}

// A run over a file in a child process, read on a thread of its own while
// the caller takes the sequences one at a time.
class Scan {
 public:
  Scan(std::vector<std::string> options, std::string path) : options_(std::move(options)), path_(std::move(path)) {}
  ~Scan() { Close(); }

  // The next sequence as (name, rows), or None at the end (status and
  // message then tell how the run ended).
  py::object Next() {
    Start();
    ListedSequence seq;
    bool waiting = true, ended = false;
    while (waiting) {
      {
        py::gil_scoped_release unlocked;
        std::unique_lock<std::mutex> guard(state_->lock);
        waiting = !state_->changed.wait_for(guard, std::chrono::milliseconds(200),
                                            [this] { return !state_->ready.empty() || state_->done; });
        if (!waiting) {
          ended = state_->ready.empty();
          if (!ended) {
            seq = std::move(state_->ready.front());
            state_->ready.pop_front();
          }
        }
      }
      // A long record: the interpreter's signals (Ctrl-C) are taken meanwhile.
      if (waiting && PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    if (ended) return py::none();
    return py::make_tuple(Text(seq.name), Rows(seq));
  }

  // Stops the run (when it has not ended) and waits for its thread.
  void Close() {
    if (!runner_.joinable()) return;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->stop = true;
    }
    state_->cancel.Cancel();
    py::gil_scoped_release unlocked;
    runner_.join();
  }

  int Status() const { return state_ ? state_->end.status : 0; }
  py::str Message() const { return Text(state_ ? state_->end.message : std::string()); }
  py::str Warnings() const { return Text(state_ ? state_->end.warnings : std::string()); }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<ListedSequence> ready;
    bool stop = false;
    bool done = false;
    EmbeddedEnd end;
    EmbeddedCancel cancel;
  };

  void Start() {
    if (state_) return;
    state_ = std::make_shared<State>();
    runner_ = std::thread([state = state_, options = options_, path = path_] {
      EmbeddedInput input;
      input.text = path;
      EmbeddedEnd end = RunEmbedded(
          options, input,
          [&state](ListedSequence &&seq) {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->stop) throw EmbeddedStop{};
            state->ready.push_back(std::move(seq));
            state->changed.notify_one();
          },
          true, &state->cancel);
      std::lock_guard<std::mutex> guard(state->lock);
      state->end = std::move(end);
      state->done = true;
      state->changed.notify_one();
    });
  }

  std::vector<std::string> options_;
  std::string path_;
  std::shared_ptr<State> state_;
  std::thread runner_;
};

}  // namespace

// Built twice (CMakeLists.txt): as _quarn and as _quarn_dynamic.
#ifndef QUARN_MODULE
#define QUARN_MODULE _quarn
#endif

PYBIND11_MODULE(QUARN_MODULE, m) {
  m.doc() = "The search of quarn; use the quarn package, which wraps it.";
  m.def("find", &Find, py::arg("options"), py::arg("sequence"),
        "Runs the search on one sequence: (status, message, warnings, rows).");
  py::class_<Scan>(m, "Scan", "A run of the search over a file, one sequence at a time.")
      .def(py::init<std::vector<std::string>, std::string>(), py::arg("options"), py::arg("path"))
      .def("next", &Scan::Next, "The next sequence as (name, rows), or None at the end.")
      .def("close", &Scan::Close, "Stops the run and waits for it.")
      .def_property_readonly("status", &Scan::Status)
      .def_property_readonly("message", &Scan::Message)
      .def_property_readonly("warnings", &Scan::Warnings);
}
