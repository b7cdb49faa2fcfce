// Gaps: runs of at least gapLength letters N or n (either case, mixed) that
// cut a sequence into stretches searched one by one. A gap belongs to the
// sequence (a FASTA record), not to the range -from..-to cuts out of it: a run
// of N's is measured in the whole sequence, also where the range ends inside it.
#pragma once

#include <cstdint>
#include <vector>

// True for the letters a gap is made of.
inline bool IsGapLetter(int c) { return c == 'N' || c == 'n'; }

// The N's of a run read ahead from a file while the run is still shorter
// than a gap. They are held as blocks of one case (a count each), so a run of
// one case costs one block however long it is; a run whose case changes at
// every letter costs one block per letter, at most gapLength - 1 of them.
class HeldRun {
 public:
  void Add(char letter) {
    if (blocks_.empty() || blocks_.back().letter != letter) blocks_.push_back({letter, 0});
    blocks_.back().count += 1;
    size_ += 1;
  }
  std::int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void Clear() {
    blocks_.clear();
    size_ = 0;
  }
  // Calls f(letter) for each held letter, in the order read.
  template <typename F>
  void ForEach(F f) const {
    for (const Block &b : blocks_)
      for (std::int64_t i = 0; i < b.count; ++i) f(b.letter);
  }

 private:
  struct Block {
    char letter;         // 'N' or 'n'
    std::int64_t count;  // letters of this case in a row
  };
  std::vector<Block> blocks_;
  std::int64_t size_ = 0;
};

// A stretch: the 0-based positions [begin, end) of a sequence.
struct Stretch {
  int begin;
  int end;
};

// The stretches of the range [first, last) of the sequence x[0..n) whose
// gaps are runs of at least `gap` N's (measured in the whole of x); empty
// stretches are left out.
std::vector<Stretch> FindStretches(const char *x, int n, int first, int last, int gap);
