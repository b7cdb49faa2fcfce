// The factorization driver and the primary tree: a complete four-way trie of
// the words of up to D + 1 letters in one flat array.  The root is node 0 and
// the child of node v for code c is 4v + c; nodes of depth 1..D hold the end
// of the first occurrence of their word, the leaves (depth D + 1) the head of
// its occurrence list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/alloc.h"
#include "common/parallel.h"
#include "common/params.h"
#include "common/status.h"
#include "common/streams.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/window.h"
#include "factorization/automaton.h"
#include "factorization/factor_walk.h"
#include "factorization/factorize.h"
#include "factorization/secondary_tree.h"
#include "factorization/suffix_factors.h"
#include "factorization/zeroed_memory.h"
#include "factorization/state.h"

constinit thread_local int FACTYPE = 1;
constinit thread_local int PRIMEDEPTH = 4;
constinit thread_local int prDepth1 = 5;
constinit thread_local int numFact = 0;
constinit thread_local int sizeFact = 0;
constinit thread_local int *factorBgns = nullptr;
constinit thread_local int *copyBgns = nullptr;
constinit thread_local int *factorEnds = nullptr;
constinit thread_local int *copyEnds = nullptr;
constinit thread_local int pow4[16];
constinit thread_local int sumpow4[16];
constinit thread_local int prPow4 = 0;
constinit thread_local int prSumpow4 = 0;
constinit thread_local int numSecNod = 0;
constinit thread_local int numSecArr = 0;
constinit thread_local EndFormFactors *endFormAhead = nullptr;
constinit thread_local const unsigned char *endFormLetters = nullptr;
constinit thread_local int endFormLength = 0;

namespace {

// A window this long, with this many helpers free, is factorized from its
// suffix array on the helpers instead of by the trie pass.
constexpr int kSuffixArrayLetters = 1 << 20;
constexpr int kSuffixArrayHelpers = 3;

// Positions ahead of curPstn whose primary leaf and depth-D node are fetched
// into the cache before the pass reaches them.
constexpr int kPrefetchAhead = 12;

[[noreturn]] void FailMemory(const char *message, int code) {
  WriteFailure("%s\n", message);
  EndRun(code, Closing::None);
}

int *TakeInts(ZeroedRegion &region, size_t count, bool dense) {
  if (!TakeZeroed(region, sizeof(int) * count, dense)) return nullptr;
  return reinterpret_cast<int *>(region.base);
}

// Node of depth d - 1 made by dropping the first letter of node v of depth d.
FACT_INLINE int SuffixNode(const FactorWalk &w, int v, int d) {
  return w.sumpow4[d - 1] + ((v - w.sumpow4[d - 1]) & (w.pow4[d - 1] - 1));
}

// Marks curPstn as the first occurrence of node v, of depth d, and of its
// suffixes down to the first one that has occurred already.
FACT_INLINE void MarkFirstOccurrences(FactorWalk &w, int v, int d) {
  int *prTree = w.prTree;
  while (prTree[v] == 0) {
    prTree[v] = w.curPstn;
    v = SuffixNode(w, v, d);
    --d;
  }
}

// Factor step by curSmb in the primary tree, from the root or a node of depth
// below D.
template <int FT>
FACT_INLINE void MovePrFacNode(FactorWalk &w) {
  w.curFacNod = 4 * w.curFacNod + w.curSmb;
  int v = w.prTree[w.curFacNod];
  if (v != 0) {
    w.prevCopyPstn = v;
    return;
  }
  CloseFactor<FT>(w, FT ? w.bounds[w.numFact - 1] + w.prevCopyPstn - w.curPstn + 1
                        : w.prevCopyPstn + 1);
}

// Positions 2..D: the prefix is its own D-letter node and there are no leaves
// yet.  Leaves curPstn at the first position that MakeSufTree adds.
template <int FT>
FACT_INLINE void InitPrTree(FactorWalk &w) {
  w.prTree[0] = -1;
  w.curPrNod = w.seq[1];
  w.prTree[w.curPrNod] = 1;
  int last = w.D < w.n ? w.D : w.n;
  for (w.curPstn = 2; w.curPstn <= last; ++w.curPstn) {
    w.curSmb = w.seq[w.curPstn];
    MovePrFacNode<FT>(w);
    w.curPrNod = 4 * w.curPrNod + w.curSmb;
    w.prTree[w.curPrNod] = w.curPstn;
    MarkFirstOccurrences(w, SuffixNode(w, w.curPrNod, w.curPstn), w.curPstn - 1);
  }
}

// Adds position curPstn: the factor step, the leaf's occurrence list, and the
// first occurrences of the words ending here.
template <int FT>
FACT_INLINE void MakeSufTree(FactorWalk &w) {
  w.curSmb = w.seq[w.curPstn];
  w.prLeaf = 4 * w.curPrNod + w.curSmb;
  if (w.curFacNod < w.prSumpow4) {
    if (w.curFacNod < 0)
      MoveSecFacNode<FT>(w);
    else
      MovePrFacNode<FT>(w);
    w.lvList[w.curPstn] = w.prTree[w.prLeaf];
    w.prTree[w.prLeaf] = w.curPstn;
  } else {
    EnterSecTree<FT>(w);
  }
  w.curPrNod = w.prSumpow4 + ((w.prLeaf - w.prSumpow4) & (w.prPow4 - 1));
  MarkFirstOccurrences(w, w.curPrNod, w.D);
}

// The factor that is still open at the window end, with curPstn = n + 1.
template <int FT>
FACT_INLINE void ComputeFinFactor(FactorWalk &w) {
  int m = w.numFact;
  bool inSec = w.curFacNod < 0;
  int r = inSec ? w.facSecNod->cell[0] : 0;
  if (FT == 0) {
    w.copies[m] = inSec ? r + w.facSecDep : w.prevCopyPstn + 1;
    w.bounds[m] = w.n + 1;
  } else if (w.curFacNod == 0) {
    w.numFact = m - 1;
  } else {
    w.copies[m - 1] = inSec ? r - w.prDepth1 : w.prevCopyPstn + w.bounds[m - 1] - w.n;
    w.bounds[m] = w.n;
  }
}

// Prefetches the primary leaf and the depth-D node of the word ending at the
// position whose rolling code is `code` (its last D + 1 letters, base 4).
FACT_INLINE void PrefetchPrNodes(const FactorWalk &w, unsigned code) {
  __builtin_prefetch(&w.prTree[w.sumpow4[w.D + 1] + code], 1);
  __builtin_prefetch(&w.prTree[w.prSumpow4 + (code & (w.prPow4 - 1))], 1);
}

// List entries the splits may visit per letter before the pass gives up
// (beyond a fixed allowance).  On genomes they visit about one per letter or
// fewer; a window of long near-exact arrays would make them visit a number
// that grows with the square of the arrays' length.
constexpr long long kWalkPerLetter = 8;
constexpr long long kWalkAllowance = 1 << 20;

// The pass: the first positions, every further one, and the final factor.
// The walk state is copied into a local for the pass and back after it.
// False when the splits went over their budget: the factors written so far
// are then left unfinished.
template <int FT>
bool RunPass(FactorWalk &state) {
  FactorWalk w = state;
  const long long budget = kWalkPerLetter * w.n + kWalkAllowance;
  InitPrTree<FT>(w);
  const unsigned char *seq = w.seq;
  unsigned mask = static_cast<unsigned>(w.pow4[w.D + 1] - 1);
  // Rolling code of the D + 1 letters ending kPrefetchAhead positions ahead.
  int ahead = w.curPstn + kPrefetchAhead;
  unsigned code = 0;
  if (ahead <= w.n)
    for (int i = ahead - w.D; i < ahead; ++i) code = code * 4 + seq[i] - 1;
  for (; ahead <= w.n; ++ahead, ++w.curPstn) {
    code = (code * 4 + seq[ahead] - 1) & mask;
    PrefetchPrNodes(w, code);
    MakeSufTree<FT>(w);
    if (__builtin_expect(w.walked > budget, 0)) return false;
  }
  for (; w.curPstn <= w.n; ++w.curPstn) MakeSufTree<FT>(w);
  ComputeFinFactor<FT>(w);
  state = w;
  return true;
}

}  // namespace

void guessDepth(int length) {
  // One level deeper than the length alone asks for: on windows of a few
  // million letters the deeper tree splits fewer long occurrence lists, which
  // makes the pass faster than the larger tree makes it slower.
  // From ten million letters on, depth 11 (a tree of 89 MB): on a window of
  // 26 million letters of a human chromosome it makes the pass 1.5 times
  // faster than depth 10; below ten million it gains nothing.
  double x = std::log10(length / 1000.0);
  double d = 2 * x + 3.0;
  int D = d > 11 ? 11 : d < 4 ? 4 : static_cast<int>(d);
  PRIMEDEPTH = D;
  prDepth1 = D + 1;
}

void MakePowof4() {
  pow4[0] = 1;
  sumpow4[0] = 0;
  for (int i = 1; i < 16; ++i) {
    pow4[i] = 4 * pow4[i - 1];
    sumpow4[i] = sumpow4[i - 1] + pow4[i - 1];
  }
  prPow4 = pow4[PRIMEDEPTH];
  prSumpow4 = sumpow4[PRIMEDEPTH];
}

// At most 4^i distinct end-form factors have i letters, and at most 4^(j + 1)
// begin-form factors have j letters (each is new once its next letter is
// added); the bound packs the window with the shortest factors first.
int ComputeSizeFact() {
  long long n = lenWrd;
  long long covered = 0;  // letters the levels below the current one cover
  if (FACTYPE == 0) {
    for (int i = 1; i <= 15; ++i) {
      long long level = covered + i * (1LL << (2 * i));
      if (level >= n) return static_cast<int>((n - covered) / i + sumpow4[i]);
      covered = level;
    }
  } else {
    for (int j = 1; j <= 14; ++j) {
      long long level = covered + j * (1LL << (2 * j + 2));
      if (level >= n) return static_cast<int>((n - covered) / j + sumpow4[j + 1]);
      covered = level;
    }
  }
  std::fputs("the input sequence is too long\n", Err());
  EndRun(status::kTooLong, Closing::None);
}

namespace {

void DropEndFormAhead() {
  delete endFormAhead;
  endFormAhead = nullptr;
  endFormLetters = nullptr;
  endFormLength = 0;
}

// The factors of the window found on idle threads of the run from its
// suffix array, or taken from where its begin form's search left its end
// form; 0 when the trie pass is to find them. Kept apart from the trie pass,
// whose loop is compiled as it is without it.
[[gnu::noinline]] int FactorsWithoutTrie(int *bounds, int *copies) {
  // The end form found beside the begin form of this window.
  if (FACTYPE == 0 && endFormAhead != nullptr && endFormAhead->m > 0 && endFormLetters == seq_factor_copy &&
      endFormLength == lenWrd && endFormAhead->m <= sizeFact) {
    const int m = endFormAhead->m;
    std::copy(endFormAhead->bounds.begin(), endFormAhead->bounds.end(), bounds);
    std::copy(endFormAhead->copies.begin(), endFormAhead->copies.end(), copies);
    DropEndFormAhead();
    return m;
  }
  if (FACTYPE == 1) DropEndFormAhead();
  // With idle threads of the run, a long window is factorized on them; with
  // a resolution of 1 or more its end form too, from the same suffix array.
  if (lenWrd < kSuffixArrayLetters) return 0;
  const int helpers = TakeHelpers(INT_MAX);
  int m = 0;
  if (helpers >= kSuffixArrayHelpers) {
    EndFormFactors *endForm = FACTYPE == 1 && lim >= 1 ? new (std::nothrow) EndFormFactors : nullptr;
    try {
      m = FactorizeBySuffixArray(seq_factor_copy, lenWrd, FACTYPE, bounds, copies, helpers + 1, endForm);
    } catch (const std::bad_alloc &) {
      m = 0;
    }
    if (endForm != nullptr && endForm->m > 0) {
      endFormAhead = endForm;
      endFormLetters = seq_factor_copy;
      endFormLength = lenWrd;
    } else {
      delete endForm;
    }
  }
  GiveBackHelpers(helpers);
  return m;
}

// The m factors in bounds and copies, as the record and the arrays of the
// form in use give them.
FactorRecord *Recorded(FactorRecord *record, int m, int *bounds, int *copies) {
  numFact = m;
  record->numFact = m;
  record->bounds = bounds;
  record->copies = copies;
  if (FACTYPE == 0) {
    factorEnds = bounds;
    copyEnds = copies;
  } else {
    factorBgns = bounds;
    copyBgns = copies;
  }
  return record;
}

}  // namespace

FactorRecord *FactorizeforGDR() {
  FactorRecord *record = static_cast<FactorRecord *>(QuarnMalloc(sizeof(FactorRecord)));
  if (record == nullptr) FailMemory("Not enough memory for factorization", status::kNoMemoryFactorization);
  MakePowof4();
  sizeFact = ComputeSizeFact();
  size_t entries = static_cast<size_t>(sizeFact) + 1;
  int *copies = static_cast<int *>(QuarnMalloc(sizeof(int) * entries));
  if (copies == nullptr) FailMemory("Not enough memory for factorization", status::kNoMemoryFactorCopies);
  int *bounds = static_cast<int *>(QuarnMalloc(sizeof(int) * entries));
  if (bounds == nullptr) FailMemory("Not enough memory for factorization", status::kNoMemoryFactorBounds);

  // Factors found without the trie pass (the suffix array on idle threads).
  if (const int m = FactorsWithoutTrie(bounds, copies); m > 0) {
    numSecNod = numSecArr = 0;
    return Recorded(record, m, bounds, copies);
  }

  FactorWalk w{};
  w.seq = seq_factor_copy;
  w.n = lenWrd;
  w.bounds = bounds;
  w.copies = copies;
  w.D = PRIMEDEPTH;
  w.prDepth1 = prDepth1;
  w.prPow4 = prPow4;
  w.prSumpow4 = prSumpow4;
  for (int i = 0; i < 16; ++i) {
    w.pow4[i] = pow4[i];
    w.sumpow4[i] = sumpow4[i];
  }
  // Position 1 is factor 1, its own copy.
  copies[0] = 0;
  bounds[0] = 0;
  bounds[1] = 1;
  if (FACTYPE == 0) {
    copies[1] = 1;
    w.prevCopyPstn = 1;
  }
  w.numFact = 2;

  size_t prSize = static_cast<size_t>(sumpow4[w.D + 2]);
  size_t lvSize = static_cast<size_t>(w.n) + 1;
  // A tree much larger than the window is touched only here and there.
  ZeroedRegion prRegion, lvRegion;
  w.prTree = TakeInts(prRegion, prSize, prSize <= 4 * lvSize);
  if (w.prTree == nullptr) FailMemory("Not enough memory for factorization", status::kNoMemoryFactorization);
  w.secNodes = AllocSecStorage(w.n);
  w.lvList = TakeInts(lvRegion, lvSize, true);
  if (w.lvList == nullptr) FailMemory("Can't allocate memory for factorization", status::kNoMemoryFactorizationArrays);

  bool done = FACTYPE == 0 ? RunPass<0>(w) : RunPass<1>(w);

  GiveBackZeroed(lvRegion);
  FreeSecStorage();
  GiveBackZeroed(prRegion);
  numSecNod = w.numSecNod;
  numSecArr = w.numSecArr;

  return Recorded(record, done ? w.numFact
                                : FactorizeByAutomaton(w.seq, w.n, FACTYPE, bounds, copies, status::kNoMemoryFactorization),
                  bounds, copies);
}

FactorView CaptureFactorView() { return {FACTYPE, numFact, factorBgns, copyBgns, factorEnds, copyEnds}; }

void ApplyFactorView(const FactorView &from) {
  FACTYPE = from.type;
  numFact = from.count;
  factorBgns = from.bgns;
  copyBgns = from.bgnCopies;
  factorEnds = from.ends;
  copyEnds = from.endCopies;
}
