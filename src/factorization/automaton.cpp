#include "factorization/automaton.h"

#include <cstdio>

#include "common/streams.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "factorization/zeroed_memory.h"

namespace {

// The states of the call running on this thread, given back when the run
// ends inside it too.
constinit thread_local ZeroedRegion workRegion;

[[noreturn]] void Fail(int code) {
  GiveBackZeroed(workRegion);
  WriteFailure("Not enough memory for factorization\n");
  EndRun(code, Closing::None);
}

// A state stands for the words that end at the same set of positions.
// `first` is the first of those ends; a transition 0 means none, since the
// root (state 0) is never the target of one.
struct State {
  int next[4];
  int link;   // suffix link, -1 at the root
  int len;    // length of the longest word of the state
  int first;  // end of the words' first occurrence
};

// States are mapped in this many at a time.
constexpr size_t kStateChunk = size_t{1} << 16;

class Automaton {
 public:
  Automaton(const ZeroedRegion &region, size_t capacity, int failCode)
      : region_(region), st_(reinterpret_cast<State *>(region.base)), capacity_(capacity), failCode_(failCode) {
    MapMore();
    st_[0].link = -1;
    size_ = 1;
  }

  // Appends the letter of code c (0..3) ending at position pos.  A word the
  // caller is following in state `held`, of length `heldLen`, keeps its state
  // unless a state was split, in which case it may now be in the new copy.
  void Extend(int c, int pos, int &held, int heldLen) {
    if (static_cast<size_t>(size_) + 2 > mapped_) MapMore();
    int cur = size_++;
    st_[cur].len = st_[last_].len + 1;
    st_[cur].first = pos;
    int p = last_;
    while (p != -1 && st_[p].next[c] == 0) {
      st_[p].next[c] = cur;
      p = st_[p].link;
    }
    if (p == -1) {
      st_[cur].link = 0;
    } else {
      int q = st_[p].next[c];
      if (st_[p].len + 1 == st_[q].len) {
        st_[cur].link = q;
      } else {
        int clone = size_++;
        st_[clone] = st_[q];
        st_[clone].len = st_[p].len + 1;
        while (p != -1 && st_[p].next[c] == q) {
          st_[p].next[c] = clone;
          p = st_[p].link;
        }
        st_[q].link = st_[cur].link = clone;
        if (held == q && heldLen <= st_[clone].len) held = clone;
      }
    }
    last_ = cur;
  }

  int Next(int state, int c) const { return st_[state].next[c]; }
  int First(int state) const { return st_[state].first; }

 private:
  void MapMore() {
    size_t count = capacity_ - mapped_ < kStateChunk ? capacity_ - mapped_ : kStateChunk;
    if (!MapInZeroed(region_, sizeof(State) * mapped_, sizeof(State) * count)) Fail(failCode_);
    mapped_ += count;
  }

  const ZeroedRegion &region_;
  State *st_;
  size_t capacity_;
  int failCode_;
  size_t mapped_ = 0;  // states mapped in
  int size_ = 0;
  int last_ = 0;
};

}  // namespace

int FactorizeByAutomaton(const unsigned char *seq, int n, int form, int *bounds, int *copies, int failCode) {
  // At most two states per letter and the root; only the states made are
  // mapped in, on huge pages where the system has them, as the transitions
  // jump all over the states.
  const size_t capacity = 2 * static_cast<size_t>(n) + 2;
  if (!ReserveZeroed(workRegion, sizeof(State) * capacity)) Fail(failCode);
  Automaton sam(workRegion, capacity, failCode);
  int built = 0;  // the automaton holds seq[1..built]

  // Longest word at s that also starts before s, and its leftmost such start.
  auto longestEarlier = [&](int s, int *start) {
    int state = 0, len = 0;
    for (int j = s; j <= n; ++j) {
      // Occurrences that start before s end before j.
      while (built < j - 1) {
        ++built;
        sam.Extend(seq[built] - 1, built, state, len);
      }
      int to = sam.Next(state, seq[j] - 1);
      if (to == 0) break;
      state = to;
      ++len;
    }
    *start = len > 0 ? sam.First(state) - len + 1 : 0;
    return len;
  };

  int m;
  bounds[0] = 0;
  bounds[1] = 1;
  copies[0] = 0;
  if (form == 1) {
    m = 1;
    for (int s = 2; s <= n;) {
      int t;
      int len = longestEarlier(s, &t);
      if (len == 0) {
        copies[m] = s - 1;
        bounds[++m] = s;
        s += 1;
      } else {
        copies[m] = t - 1;
        bounds[++m] = s + len - 1;
        s += len;
      }
    }
  } else {
    copies[1] = 1;
    m = 1;
    for (int s = 2; s <= n + 1;) {
      ++m;
      if (s == n + 1) {
        bounds[m] = copies[m] = n + 1;
        break;
      }
      int t;
      int len = longestEarlier(s, &t);
      bounds[m] = s + len;
      copies[m] = len == 0 ? s : t + len;
      s += len + 1;
    }
  }
  GiveBackZeroed(workRegion);
  return m;
}
