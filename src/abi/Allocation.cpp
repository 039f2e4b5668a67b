#include "abi/Allocation.h"

#include <atomic>
#include <cstdlib>

namespace com {
namespace {

// Set once, before the program's first allocation, by a program that reads
// the counters or arms faults; never cleared, so every block freed was
// counted when it was made. Unwatched, an allocation costs a relaxed load
// more than the allocator: locked updates of shared counters would make
// every Item pay for the tests, and many threads calling Item at once would
// bounce their cache line.
std::atomic<bool> watched{false};

// Bags on different threads allocate at once, so the counters are atomic;
// only their own values matter, hence relaxed.
std::atomic<uint64_t> requests{0};  // allocations asked for while watched
std::atomic<int64_t> live{0};       // made while watched and not yet freed

// Armed and cleared by a test on one thread while nothing else allocates.
FaultMode faultMode = FaultMode::None;
uint64_t faultAt = 0;  // value of requests at which the fault starts
bool faultFired = false;

bool Watched() { return watched.load(std::memory_order_relaxed); }
void CountMade() { live.fetch_add(1, std::memory_order_relaxed); }
void CountFreed() { live.fetch_sub(1, std::memory_order_relaxed); }

// Counts the request and says whether it must fail.
bool RequestFails() {
    const uint64_t request = requests.fetch_add(1, std::memory_order_relaxed) + 1;
    bool fails = false;
    switch (faultMode) {
        case FaultMode::None: break;
        case FaultMode::FailOne: fails = request == faultAt; break;
        case FaultMode::FailFrom: fails = request >= faultAt; break;
    }
    if (fails) faultFired = true;  // written only while a fault is armed
    return fails;
}

// The watched paths, out of line: the allocations of a program that nobody
// watches stay a call of the allocator and a test.
[[gnu::noinline]] void* WatchedAllocateMemory(std::size_t bytes) {
    if (RequestFails()) return nullptr;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) CountMade();
    return block;
}

[[gnu::noinline]] BSTR WatchedAllocateString(const char* bytes, uint32_t length) {
    if (RequestFails()) return nullptr;
    BSTR text = SysAllocStringByteLen(bytes, length);
    if (text != nullptr) CountMade();
    return text;
}

}  // namespace

void WatchAllocations() { watched.store(true, std::memory_order_relaxed); }

void* AllocateMemory(std::size_t bytes) {
    if (Watched()) return WatchedAllocateMemory(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeMemory(void* block) {
    if (block == nullptr) return;
    if (Watched()) CountFreed();
    std::free(block);
}

BSTR AllocateString(const char* bytes, uint32_t length) {
    if (Watched()) return WatchedAllocateString(bytes, length);
    return SysAllocStringByteLen(bytes, length);
}

void FreeString(BSTR text) {
    if (text == nullptr) return;
    if (Watched()) CountFreed();
    SysFreeString(text);
}

AllocationStats CurrentAllocations() {
    return {requests.load(std::memory_order_relaxed), live.load(std::memory_order_relaxed)};
}

void InjectFault(FaultMode mode, uint64_t nth) {
    WatchAllocations();  // a fault is counted from the requests it sees
    faultMode = mode;
    faultAt = requests.load(std::memory_order_relaxed) + nth;
    faultFired = false;
}

void ClearFault() {
    faultMode = FaultMode::None;
    faultAt = 0;
}

bool FaultFired() { return faultFired; }

}  // namespace com
