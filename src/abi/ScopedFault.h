// A fault armed in the allocation seam for as long as the object lives: the
// Nth allocation from its making fails (or every one from it on), and the
// seam is disarmed when it goes, however the scope is left. Tests and the
// fuzzer arm faults only through it.
#pragma once

#include "abi/Allocation.h"

namespace com {

class ScopedFault {
public:
    ScopedFault(FaultMode mode, uint64_t nth) { InjectFault(mode, nth); }
    ~ScopedFault() { ClearFault(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

    // Whether an allocation has failed since the fault was armed.
    bool Fired() const { return FaultFired(); }
};

}  // namespace com
