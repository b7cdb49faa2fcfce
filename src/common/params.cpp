#include "common/params.h"

// Every run parameter with its value at program start, written once: the
// definitions below are made from these lists, and so are init_limits() and
// ResetParameters(), which set the values back. X(type, name, value).
#define QUARN_LIMITS(X)                      \
  X(int, lim, 0)                             \
  X(int, minperiod, 1)                       \
  X(int, maxperiod, -1)                      \
  X(float, minexponent, 1.0f)                \
  X(int, minsize, 1)                         \
  X(int, maxsize, -1)

#define QUARN_OTHER_PARAMETERS(X)            \
  X(int, from, 1)                            \
  X(int, to, -1)                             \
  X(int, step, -1)                           \
  X(int, threads, 1)                         \
  X(int, gapLength, 0)                       \
  X(int, verbose, 0)                         \
  X(int, allowsmall, 0)                      \
  X(int, noprint, 0)                         \
  X(int, xmloutput, 0)                       \
  X(const char *, output_file_name, nullptr) \
  X(int, showjunk, 0)                        \
  X(int, situation, 0)                       \
  X(int, inputLength, 0)                     \
  X(int, toWasSpecified, 0)                  \
  X(int, maxperiodWasSpecified, 0)           \
  X(int, maxsizeWasSpecified, 0)             \
  X(bool, textReport, true)                  \
  X(int, quiet, 0)                           \
  X(bool, noOverlap, false)                  \
  X(bool, skipBadNames, false)             \
  X(bool, compoundLoci, false)             \
  X(double, maxError, -1.0)                  \
  X(bool, indelsWanted, false)             \
  X(int, minScore, 50)                      \
  X(int, drawsBefore, 0)                     \
  X(bool, countDraws, false)

#define QUARN_DEFINE(type, name, value) type name = value;
#define QUARN_SET_BACK(type, name, value) name = value;

QUARN_LIMITS(QUARN_DEFINE)
QUARN_OTHER_PARAMETERS(QUARN_DEFINE)
char now[64] = "";

// The streams are no parameters: the run reset closes them.
constinit thread_local FILE *output_file = nullptr;
constinit thread_local FILE *junkfile = nullptr;

void init_limits() { QUARN_LIMITS(QUARN_SET_BACK) }

void ResetParameters() {
  init_limits();
  QUARN_OTHER_PARAMETERS(QUARN_SET_BACK)
  now[0] = '\0';
}
