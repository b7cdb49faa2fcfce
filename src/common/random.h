// The pseudo-random draws that replace ambiguous bases, as an explicit
// generator: the additive feedback generator of the C library's rand() in the
// state it has before the first draw of a program that never seeds it, so
// that a run draws what the library would, and a draw sequence can be
// resumed anywhere from a copy of the state.
#pragma once

#include <cstdint>

class RandomDraws {
 public:
  // The state of an unseeded rand() before its first draw.
  constexpr RandomDraws() {
    std::int32_t r[kLag];
    r[0] = 1;
    for (int i = 1; i < kLag; ++i) {
      // 16807 * r[i - 1] mod (2^31 - 1), by Schrage's method, as the library does.
      const std::int32_t hi = r[i - 1] / 127773;
      const std::int32_t lo = r[i - 1] % 127773;
      std::int32_t word = 16807 * lo - 2836 * hi;
      if (word < 0) word += 2147483647;
      r[i] = word;
    }
    for (int i = 0; i < kLag; ++i) state_[i] = static_cast<std::uint32_t>(r[i]);
    front_ = kSep;
    rear_ = 0;
    for (int i = 0; i < 10 * kLag; ++i) Next();
  }

  // The next value of rand(): 0 .. 2^31 - 1.
  constexpr int Next() {
    state_[front_] += state_[rear_];
    const int result = static_cast<int>(state_[front_] >> 1);
    if (++front_ == kLag) front_ = 0;
    if (++rear_ == kLag) rear_ = 0;
    return result;
  }

 private:
  static constexpr int kLag = 31;  // degree of the feedback polynomial
  static constexpr int kSep = 3;   // distance between the two taps
  std::uint32_t state_[kLag] = {};
  int front_ = 0;
  int rear_ = 0;
};

// The draws of this thread: the job a worker runs sets them to where the
// one-thread run stands at that job's first draw.
extern constinit thread_local RandomDraws threadDraws;
