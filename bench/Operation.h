// The operations the benchmark times, each a measure of its own in the
// results. Every peer does the first nine; the last two are references for
// the bag's Item calls, done only by the faces they belong to.
#pragma once

#include <cstddef>

// Lookups (present Adds, hits, misses) go through a shuffled index.
enum class Operation {
    AddNew,
    AddPresent,
    FindHit,
    FindMiss,
    Item,
    Clear,
    Refill,
    ClearRefill,
    Destroy,
    EmptyCall,   // the cheapest slot of the same bag, as often as Item
    HandleCopy,  // a handle made and freed from the same bytes, as often as Item
    Count
};

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count);

// "Add new", "Find hit", ...: also the measure's name in the results.
const char* OperationName(Operation operation);
