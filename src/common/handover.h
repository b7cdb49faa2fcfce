// What a window's run assembly takes from the window before it in a run with
// several threads, seen from the search. The run assembly of a windowed
// sequence starts from the periods the previous window of its stretch
// carried over; when windows are searched side by side, those periods may
// not have been left yet. The driver's jobs install a WindowHandover for the
// window a thread is searching; outside a job there is none, and the calls
// below do nothing.
#pragma once

// Output held apart while a window searches ahead of its hand-over.
struct HeldOutput;

class WindowHandover {
 public:
  virtual ~WindowHandover() = default;
  // Waits until the previous window of the stretch has left its carried
  // periods, and makes them the run assembly's carried list. Does nothing
  // after the first call for a window.
  virtual void TakeCarriedPeriods() = 0;
  // Whether the window takes carried periods that have not been taken yet.
  virtual bool WaitsForCarriedPeriods() const = 0;
  // Output written between HoldOutput and EndHold is held apart, and goes
  // into the window's output where WriteHeld is called.
  virtual HeldOutput *HoldOutput() = 0;
  virtual void EndHold() = 0;
  virtual void WriteHeld(HeldOutput *output) = 0;
};

// The hand-over of the window this thread searches; null outside a job.
extern constinit thread_local WindowHandover *windowHandover;

inline void TakeCarriedPeriods() {
  if (windowHandover != nullptr) windowHandover->TakeCarriedPeriods();
}
inline bool WaitsForCarriedPeriods() {
  return windowHandover != nullptr && windowHandover->WaitsForCarriedPeriods();
}
