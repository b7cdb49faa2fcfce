// The private state of the checks and scores: thread_local. The score
// thresholds (minCheckLen ... smalLenCoef) are set for each error level by
// the score check; initPos, repLength, repPeriod and repScore per repetition
// being checked or listed.
#pragma once

// check
extern constinit thread_local int initPos;    // first letter
extern constinit thread_local int repLength;  // endPstn - initPos

// score
extern constinit thread_local float minCheckLen;
extern constinit thread_local float midCheckLen;
extern constinit thread_local float checkScore;
extern constinit thread_local float chkLenCoef;
extern constinit thread_local float maxCheckLen;
extern constinit thread_local float smalLenCoef;
extern constinit thread_local int repPeriod;
extern constinit thread_local float repScore;
