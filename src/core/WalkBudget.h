// When the chains of a bag's unkeyed spread cost more than keys that nobody
// steers would make them cost, whatever the keys' shape: the gauge that moves
// a bag to its keyed hash.
//
// What a walk wastes: each record it reads and that is not the string it
// looks for costs kRecordUnits (the fetch of a record off the chain), plus
// one unit per byte compared before the bytes differed (records of another
// length are told apart by their length alone). The record that matches, the
// hash of the bytes, the bucket and its marks are what any key needs, and
// cost nothing here.
//
// The bound: every walk earns kWalkUnits, the balance holds at most
// kCapacity, and the bag switches once a walk leaves it below zero. So over
// any run of w walks of one bag, Adds (new or present) and lookups on either
// face alike, on one thread or many at once, the work wasted is at most
// w * kWalkUnits + kCapacity: on average at most four wasted records of
// short keys per walk, or less than one wasted record of 128-byte keys
// alike but for their last 8 bytes, however the keys are spread over
// chains, many moderate ones or one long one, and whatever Clear or growth
// came between. A string looked up alone again and again drains it exactly
// when its walk wastes more than a walk earns: one of short keys sitting
// five records below the head of its chain, after as many lookups as the
// balance holds of its excess (walk_budget_test keeps these true).
//
// Random keys stay far from it: a hit reads about 1 + load / 2 records, and
// a new string's walk less (the marks end most of them), so their balance
// stays at its top; a burst of bad luck would have to waste more than
// kCapacity beyond what its walks earn.
//
// Shared by every thread that walks the bag's chains: a spend is one atomic
// subtraction of what the walk wasted beyond its earning, never lost, so the
// bound holds over the walks of all threads together; an earning is one try
// to add, which a spend meanwhile may make fail: lost earnings only bring the
// switch nearer. A walk that leaves a full balance full (it wasted no more
// than it earns, the common case) writes nothing, so readers on many cores
// share the balance's cache line and never bounce it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class WalkBudget {
public:
    static constexpr int32_t kRecordUnits = 32;
    static constexpr int32_t kWalkUnits = 4 * kRecordUnits;
    static constexpr int32_t kCapacity = 32 * kWalkUnits;

    // Books one walk that wasted these units; true when it spent the balance,
    // and the chains should be rebuilt under a key.
    bool Spend(std::size_t wasted) {
        if (wasted <= std::size_t{kWalkUnits}) {
            Earn(kWalkUnits - static_cast<int32_t>(wasted));
            return false;
        }
        // More than a full balance spends it all; the clamp keeps every sum
        // of a few threads' spends in range.
        const int32_t cost = wasted < std::size_t{2 * kCapacity} ? static_cast<int32_t>(wasted) : 2 * kCapacity;
        const int32_t excess = cost - kWalkUnits;
        return balance_.fetch_sub(excess, std::memory_order_relaxed) - excess < 0;
    }
    // A full balance again, so that a bag whose switch failed tries again
    // only after as much waste once more.
    void Refill() { balance_.store(kCapacity, std::memory_order_relaxed); }
    int32_t Balance() const { return balance_.load(std::memory_order_relaxed); }

private:
    void Earn(int32_t units) {
        int32_t seen = balance_.load(std::memory_order_relaxed);
        if (seen == kCapacity || units == 0) return;
        const int32_t topped = seen < kCapacity - units ? seen + units : kCapacity;
        balance_.compare_exchange_strong(seen, topped, std::memory_order_relaxed);
    }

    std::atomic<int32_t> balance_{kCapacity};
};
