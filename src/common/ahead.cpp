#include "common/ahead.h"

#include <new>
#include <system_error>
#include <utility>

#include "common/parallel.h"

ChunksAhead::ChunksAhead(int wanted) : taken_(TakeHelpers(wanted)) {}

void ChunksAhead::Start(int count, int lead, std::function<void(int)> compute, Around around) {
  if (taken_ == 0 || count <= 0) return;
  try {
    state_.reset(new std::atomic<int>[static_cast<size_t>(count)]);
    compute_ = std::move(compute);
    around_ = std::move(around);
  } catch (const std::bad_alloc &) {
    return;
  }
  for (int i = 0; i < count; ++i) state_[i].store(kOpen, std::memory_order_relaxed);
  count_ = count;
  lead_ = lead;
  wakeEvery_ = lead / 4 > 1 ? lead / 4 : 1;
  try {
    helpers_.reserve(static_cast<size_t>(taken_));
    for (int i = 0; i < taken_; ++i) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error &) {
    // Fewer helpers: the pieces they would have computed are the caller's.
  } catch (const std::bad_alloc &) {
  }
}

void ChunksAhead::WaitForLead(int i) {
  for (int reached = reached_.load(); i > reached + lead_; reached = reached_.load()) reached_.wait(reached);
}

void ChunksAhead::Help() {
  auto loop = [this] {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
      WaitForLead(i);
      int open = kOpen;
      if (!state_[i].compare_exchange_strong(open, kComputing)) continue;
      const bool done = RunAsHelper([&] { compute_(i); });
      state_[i].store(done ? kDone : kLeft);
      state_[i].notify_all();
      // What the helper keeps from piece to piece may be half-changed.
      if (!done) return;
    }
  };
  try {
    if (around_)
      around_(loop);
    else
      loop();
  } catch (const std::bad_alloc &) {
    // What the helper sets up failed: the pieces it did not claim are left
    // to the others; those it claimed were settled in the loop.
  }
}

bool ChunksAhead::Take(int i) {
  if (count_ == 0) return false;
  reached_.store(i);
  // Waking the helpers that wait for the lead costs a system call and a
  // thread switch each: they are woken when the caller has moved on by a
  // quarter of the lead, and until then have pieces enough in hand.
  if (i % wakeEvery_ == 0) reached_.notify_all();
  int open = kOpen;
  if (state_[i].compare_exchange_strong(open, kLeft)) return false;
  state_[i].wait(kComputing);
  return state_[i].load() == kDone;
}

ChunksAhead::~ChunksAhead() {
  for (int i = 0; i < count_; ++i) {
    int open = kOpen;
    state_[i].compare_exchange_strong(open, kLeft);
  }
  // Helpers waiting for the lead go on, to find nothing open.
  reached_.store(count_);
  reached_.notify_all();
  for (std::jthread &t : helpers_) t.join();
  GiveBackHelpers(taken_);
}

constinit thread_local ListCuts listCuts;

bool HelperFreeNow() {
  const int free = TakeHelpers(1);
  GiveBackHelpers(free);
  return free > 0;
}

bool ListCuts::Start(RepNode *const *lists, int bound) {
  Clear();
  if (bound <= 0) return false;
  try {
    count_.assign(static_cast<size_t>(bound), 0);
    cuts_.resize(static_cast<size_t>(bound));
  } catch (const std::bad_alloc &) {
    Clear();
    return false;
  }
  lists_ = lists;
  return true;
}

void ListCuts::Note(int p, ListCut cut) {
  if (lists_ == nullptr) return;
  try {
    cuts_[static_cast<size_t>(p)].push_back(cut);
  } catch (const std::bad_alloc &) {
    // No cuts: the lists go to the helpers whole. The counts go on.
    lists_ = nullptr;
  }
}

const std::vector<ListCut> *ListCuts::Of(RepNode *const *lists, int p) const {
  if (lists == nullptr || lists != lists_ || p < 0 || static_cast<size_t>(p) >= cuts_.size()) return nullptr;
  return &cuts_[static_cast<size_t>(p)];
}

void ListCuts::Adopt(int p, std::vector<ListCut> &&cuts) {
  if (lists_ == nullptr || p < 0 || static_cast<size_t>(p) >= cuts_.size()) return;
  cuts_[static_cast<size_t>(p)] = std::move(cuts);
}

void ListCuts::Clear() {
  lists_ = nullptr;
  std::vector<int>().swap(count_);
  std::vector<std::vector<ListCut>>().swap(cuts_);
}

bool CutListsByPeriod(RepNode *const *lists, int low, int bound, std::vector<ListPiece> &pieces,
                      std::vector<int> &first) {
  try {
    first.assign(static_cast<size_t>(bound - low + 1), 0);
    for (int p = bound - 1; p >= low; --p) {
      first[static_cast<size_t>(p - low + 1)] = static_cast<int>(pieces.size());
      if (lists[p] == nullptr) continue;
      pieces.push_back({p, true, 0, lists[p], nullptr});
      const std::vector<ListCut> *cuts = listCuts.Of(lists, p);
      if (cuts == nullptr) continue;
      // Noted from the list's end towards its head.
      for (auto cut = cuts->rbegin(); cut != cuts->rend(); ++cut) {
        pieces.back().stop = cut->from;
        pieces.push_back({p, false, cut->before, cut->from, nullptr});
      }
    }
    first[0] = static_cast<int>(pieces.size());
  } catch (const std::bad_alloc &) {
    pieces.clear();
    return false;
  }
  return true;
}
