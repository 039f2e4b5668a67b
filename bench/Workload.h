// Runs the operations of the comparison on one peer with one key set and
// keeps the fastest of several rounds of each, in ns per string. The caller
// takes the peers in turns, round by round, so that whatever else the
// machine does falls on all of them alike.
#pragma once

#include "HeapCounter.h"
#include "KeySet.h"
#include "Peer.h"

#include <array>
#include <cstddef>
#include <string>

// Lookups (present Adds, hits, misses) come in shuffled order; hits are also
// timed in insertion order, the order in which they flatter the most.
enum class Operation {
    AddNew,
    AddPresent,
    FindHit,
    FindHitInOrder,
    FindMiss,
    Item,
    ClearRefill,
    NewBagRefill,
    Destroy,
    Count
};

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count);

const char* OperationName(Operation operation);

struct Timings {
    Timings();  // every operation unmeasured (infinitely slow)
    std::array<double, kOperationCount> nsPerString;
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

// Runs every operation once, from a new container to its destruction, and
// keeps in timings whichever time is the fastest so far.
void MeasureRound(Peer& peer, const KeySet& keys, Timings& timings);
