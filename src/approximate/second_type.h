// Repetitions that lie inside an s-factor, copied from its earlier
// occurrence, and the regrouping of all repetitions of a level by period.
// The copying state (curFact, prevHeadPstn, nextHeadPstn, minGapLen,
// startRep, nextRepPtr) is the one of the exact copying, exact/sorting.h;
// here minGapLen is dblMinPer + 2 and prevHeadPstn/nextHeadPstn are the last
// positions of s-factors curFact - 1 and curFact.
#pragma once

// Adds the copies of every s-factor long enough to hold one to sortedLists.
void FindSecondTypeRepeats();
// The copies into s-factor curFact.
void CopyFactorRepeats();
// Appends one copy starting at startRep at nextRepPtr.
void NewSecondTypeRepeat(int period, int endPstn);
// Moves every repetition of sortedLists into perLists (allocated by the
// caller with actPerBnd heads) and releases sortedLists.
void SortAllRepeats();
// The same, reusing the sortedLists storage as perLists.
void EmergSortAllRepeats();
