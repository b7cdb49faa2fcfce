#include "driver/reset.h"

#include "approximate/global_factors.h"
#include "approximate/mainstage.h"
#include "approximate/mismatch.h"
#include "approximate/runs.h"
#include "common/ahead.h"
#include "common/alloc.h"
#include "common/random.h"
#include "common/repnode.h"
#include "common/fatal.h"
#include "common/failure.h"
#include "common/params.h"
#include "common/window.h"
#include "exact/extension.h"
#include "factorization/factorize.h"
#include "factorization/secondary_tree.h"
#include "headsearch/headsearch.h"
#include "output/catalogs.h"
#include "output/html/html.h"
#include "output/outputs.h"
#include "output/overlap.h"
#include "common/records.h"
#include "driver/startup.h"
#include "approximate/state.h"
#include "factorization/state.h"
#include "headsearch/state.h"
#include "indels/state.h"

namespace {

FILE *inputFile = nullptr;

void CloseStream(FILE *&stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

// What the -o outputs keep from one run to the next.  The outputs of a run
// cut short are closed and their temporary twins removed as at a failed end.
void ResetOutputs() {
  CloseOutputs(false);
  SetRecordReceiver(nullptr);
  ResetRecords();
  ResetCatalogs();
  ResetHtmlReport();
}

void ResetWindow() {
  start_pstn = 0;
  nrRep = 0;
  tooBigReps = 0;
  prevLetterCheck = 0;
  nextLetterCheck = 0;
  LastWindow = 0;
  dblMinPer = 2;
  windowSeeds = {};
  repetitionsOpen = 0;
  reportPlace = Closing::None;
  failuresAlwaysCopied = false;
  threadDraws = RandomDraws{};
  sequenceLabel = {};
}

// Every pointer into memory of a run; the memory itself is given back (or,
// untracked, forgotten) before.
void ForgetRunMemory() {
  presortLists = sortedLists = perLists = initLists = allReps = nullptr;
  factorBgns = copyBgns = factorEnds = copyEnds = nullptr;
  secTree = nullptr;
  seq_original = seq_original1 = seq_original2 = seq_working_copy = nullptr;
  seq_factor_copy = nullptr;
  maxSumFact = radFact = nullptr;
  curBlockEnds = subRepEnd = subRepBgn = nullptr;
  subPrfEnd = subSufBgn = nullptr;
  curListRep = nullptr;
  maxTransRep = nxtTransRep = nullptr;
  newTransRep = &maxTransRep;
  actTransPrd = 0;
  listCuts.Clear();
  ForgetExtensionArrays();
}

}  // namespace

void NoteInputFile(FILE *file) { inputFile = file; }

void ResetRun() {
  CloseStream(inputFile);
  CloseStream(output_file);
  CloseStream(junkfile);
  ReleaseRepNodePool();
  ReleaseLiveAllocations();
  ForgetRunMemory();
  ResetParameters();
  SetGivenSequenceLength(-1);
  ResetWindow();
  ResetOutputs();
}
