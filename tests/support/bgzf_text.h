// Text in BGZF (blocked gzip), written by htslib as bgzip writes it, for the
// tests of reading compressed input.
#pragma once

#include <htslib/bgzf.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_quarn.h"

// `text` as BGZF data: a block ends at each offset of `cuts` (rising), and
// wherever a block is full; the empty closing block follows.
inline std::string Bgzf(const std::string &text, const std::vector<std::size_t> &cuts = {}) {
  std::string path = MakeTempDir() + "/text.gz";
  BGZF *out = bgzf_open(path.c_str(), "w");
  if (out == nullptr) throw std::runtime_error("bgzf_open failed");
  std::size_t at = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(text.size());
  for (std::size_t end : ends) {
    if (bgzf_write(out, text.data() + at, end - at) < 0 || bgzf_flush(out) != 0)
      throw std::runtime_error("bgzf_write failed");
    at = end;
  }
  if (bgzf_close(out) != 0) throw std::runtime_error("bgzf_close failed");
  return ReadFile(path);
}

// Where each block of the BGZF data `data` starts: a block states its size
// less one in bytes 16 and 17 of its header.
inline std::vector<std::size_t> BgzfBlocks(const std::string &data) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 18 <= data.size();
       at += (static_cast<unsigned char>(data[at + 16]) | static_cast<unsigned char>(data[at + 17]) << 8) + 1)
    starts.push_back(at);
  return starts;
}
