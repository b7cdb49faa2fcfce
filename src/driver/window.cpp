#include "driver/window.h"

int start_pstn = 0;
int nrRep = 0;
int tooBigReps = 0;
unsigned char prevLetterCheck = 0;
unsigned char nextLetterCheck = 0;
int LastWindow = 0;
int dblMinPer = 2;
