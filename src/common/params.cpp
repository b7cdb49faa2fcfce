#include "common/params.h"

int lim = 0;
int minperiod = 1;
int maxperiod = -1;
float minexponent = 1.0f;
int minsize = 1;
int maxsize = -1;
int from = 1;
int to = -1;
int step = -1;
int threads = 1;
int gapLength = 0;
int verbose = 0;
int allowsmall = 0;
int noprint = 0;
int xmloutput = 0;
constinit thread_local FILE *output_file = nullptr;
const char *output_file_name = nullptr;
int showjunk = 0;
constinit thread_local FILE *junkfile = nullptr;
int situation = 0;
int inputLength = 0;
int toWasSpecified = 0;
int maxperiodWasSpecified = 0;
int maxsizeWasSpecified = 0;
char now[64] = "";
bool textReport = true;

void init_limits() {
  lim = 0;
  minperiod = 1;
  maxperiod = -1;
  minexponent = 1.0f;
  minsize = 1;
  maxsize = -1;
}
