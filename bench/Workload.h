// Runs the operations of the comparison on one peer with one key set and
// keeps the fastest of several rounds of each, in ns per string.
#pragma once

#include "HeapCounter.h"
#include "KeySet.h"
#include "Peer.h"

#include <array>
#include <cstddef>
#include <string>

enum class Operation { AddNew, AddPresent, FindHit, FindMiss, Item, ClearRefill, NewBagRefill, Destroy, Count };

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count);

const char* OperationName(Operation operation);

struct Timings {
    std::array<double, kOperationCount> nsPerString{};
    bool correct = true;  // every checksum matched
    std::string mismatch;  // the first operation whose checksum did not
};

struct MemoryUse {
    bool counted = false;
    double bytesPerString = 0;
    double footprintPerString = 0;
    double blocksPerString = 0;
};

// Builds the container once more and answers its peak heap use per string,
// from an empty process-wide count to the end of the last Add.
MemoryUse MeasureMemory(Peer& peer, const KeySet& keys);

// rounds: how many times each operation runs; the fastest round counts.
Timings MeasureTimes(Peer& peer, const KeySet& keys, int rounds);
