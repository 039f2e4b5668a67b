/*
 * Hands out raw memory and byte strings behind one counted gate, so that a chosen request can be
 * made to fail and the blocks still held can be tallied. Both allocating functions ask
 * RequestFails before they touch the real allocator, and both freeing functions lower the same
 * live count.
 */
#include "abi/Allocation.h"

#include <cstdlib>

namespace com {
namespace {

AllocationStats stats{};
FaultMode faultMode = FaultMode::None;
uint64_t faultAt = 0;  // value of stats.requests at which the fault starts
bool faultFired = false;

// Counts the request and says whether it must fail.
bool RequestFails() {
    const uint64_t request = ++stats.requests;
    bool fails = false;
    switch (faultMode) {
        case FaultMode::None: break;
        case FaultMode::FailOne: fails = request == faultAt; break;
        case FaultMode::FailFrom: fails = request >= faultAt; break;
    }
    faultFired = faultFired || fails;
    return fails;
}

}  // namespace

void* AllocateMemory(std::size_t bytes) {
    if (RequestFails()) return nullptr;
    // malloc may answer null for zero bytes, which a caller would take for a failure, so one byte
    // is asked for instead.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) ++stats.live;
    return block;
}

void FreeMemory(void* block) {
    if (block == nullptr) return;
    --stats.live;
    std::free(block);
}

BSTR AllocateString(const char* bytes, uint32_t length) {
    if (RequestFails()) return nullptr;
    BSTR text = SysAllocStringByteLen(bytes, length);
    if (text != nullptr) ++stats.live;
    return text;
}

void FreeString(BSTR text) {
    if (text == nullptr) return;
    --stats.live;
    SysFreeString(text);
}

AllocationStats CurrentAllocations() { return stats; }

void InjectFault(FaultMode mode, uint64_t nth) {
    faultMode = mode;
    // Counted from the requests already made: after 10 requests, nth = 1 hits request 11.
    faultAt = stats.requests + nth;
    faultFired = false;
}

// Leaves faultFired as it is, so the answer can still be read after the fault is lifted.
void ClearFault() {
    faultMode = FaultMode::None;
    faultAt = 0;
}

bool FaultFired() { return faultFired; }

}  // namespace com
