// Every program that includes this counts its allocations from before main,
// so that the tests' counts of live blocks and their armed faults see every
// allocation the bag makes, and nothing made before the watching began is
// freed while it is on.
#pragma once

#include "abi/Allocation.h"

inline const bool kAllocationsWatched = (com::WatchAllocations(), true);
