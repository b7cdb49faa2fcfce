// Head searches without a left bound: the window start, the boundaries
// between distant global factors, and the window end.
#pragma once

void FindStartGlobalHeadGDR();
void FindStartHeadGDR();
void FindGlobalHeadGDR0();
void FreeFindAllGlobalHeadGDR();
void FindAllGlobalHeadGDR();
void FindOnlyLeftGlobalHeadGDR();
void FindFinalGlobalHeadGDR();
void FindFinalHeadGDR0();
void FindFinalHeadGDR1();
