// The one seam through which every object, array and string handle is
// allocated, so that tests can count what is live and make the Nth
// allocation fail. Production code never watches: then the seam is the
// allocator and one test of a flag.
#pragma once

#include "abi/Platform.h"

#include <cstddef>
#include <cstdint>

namespace com {

// Null when the memory cannot be had (or a test says so).
void* AllocateMemory(std::size_t bytes);
void FreeMemory(void* block);

// A new handle holding exactly length bytes; length must be above 0 (the
// empty string is the null handle and needs no allocation). Null on failure.
BSTR AllocateString(const char* bytes, uint32_t length);
void FreeString(BSTR text);

enum class FaultMode {
    None,
    FailOne,   // only the Nth allocation from now fails
    FailFrom,  // the Nth allocation from now and every later one fail
};

struct AllocationStats {
    uint64_t requests;  // allocations asked for since the watching began
    int64_t live;       // allocations made and not yet freed
};

// Counts every allocation from now on; a program that reads the counters
// calls it before its first allocation (the tests' support does, before
// main), since a block made unwatched and freed watched would count as one
// freed too many. Arming a fault watches too.
void WatchAllocations();

AllocationStats CurrentAllocations();

// nth counts from 1: InjectFault(FailOne, 1) fails the very next allocation.
void InjectFault(FaultMode mode, uint64_t nth);
void ClearFault();
// Whether an armed fault has fired since it was armed.
bool FaultFired();

}  // namespace com
