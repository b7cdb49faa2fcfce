// The private state of the exact search: thread_local, set per factor
// boundary by the first-type search (mainrepets and its kin) for the
// extension functions it calls.
#pragma once

// extension
extern constinit thread_local int curFacLen;   // length of the right-hand factor u
extern constinit thread_local int prvFacLen;   // length of the factor before it
extern constinit thread_local int maxLftLen;   // letters left of the boundary taken in by t
extern constinit thread_local int maxLftRoot;  // bound on the periods with their root left of the boundary
