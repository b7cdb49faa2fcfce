// The error levels 1..lim of one window.
#pragma once

// Runs the levels in order, each its search and then its run assembly, up to
// the first level whose resolution is too big. A window of a run with
// several threads that has to wait for the carried periods of the previous
// window first searches every level, then waits, then assembles the levels
// in order: the searches read only the window, the assemblies hand the
// carried periods on from level to level. Its output keeps the order of the
// one-thread run.
void RunErrorLevels();
