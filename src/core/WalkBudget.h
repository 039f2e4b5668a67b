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
// face alike, the work wasted is at most w * kWalkUnits + kCapacity: on
// average at most four wasted records of short keys per walk, or less than
// one wasted record of 128-byte keys alike but for their last 8 bytes (it
// costs 32 + 120 units), however the keys are spread over chains, many
// moderate ones or one long one, and whatever Clear or growth came between.
// A key that does no more than that costs little more than the hash of its
// bytes and the one record it needs (README, Reliability: the figures).
//
// Random keys stay far from it: a hit reads about 1 + load / 2 records, so
// it wastes half a record or less on average (up to 16 + 4 units), a new
// string's walk less (the marks end most of them), and their balance stays
// at its top; a burst of bad luck would have to waste more than kCapacity
// beyond what its walks earn. One string of a random bag that sits four or
// more deep on its chain and is looked up alone, again and again, does
// drain it, and costs the bag one switch: a rebuild of its chains, and the
// keyed hash from then on.
//
// The cost on every walk: a sum of the units of the records read in vain,
// which the walk counts anyway, with the bytes compared on records of the
// same length (random keys of one length differ in their first word), and a
// look at the balance; only a walk that wasted something, or one after it,
// adds and stores.
#pragma once

#include <cstddef>
#include <cstdint>

class WalkBudget {
public:
    static constexpr int32_t kRecordUnits = 32;
    static constexpr int32_t kWalkUnits = 4 * kRecordUnits;
    static constexpr int32_t kCapacity = 32 * kWalkUnits;

    // Books one walk that wasted these units; true when the balance is
    // spent, and the chains should be rebuilt under a key.
    bool Spend(std::size_t wasted) {
        // Most walks waste nothing on a full balance: no store, no sum.
        if (wasted == 0 && balance_ == kCapacity) return false;
        // More than a full balance spends it all; the clamp keeps the sum in range.
        const int32_t cost = wasted < std::size_t{2 * kCapacity} ? static_cast<int32_t>(wasted) : 2 * kCapacity;
        const int32_t left = balance_ + kWalkUnits - cost;
        balance_ = left < kCapacity ? left : kCapacity;
        return balance_ < 0;
    }
    // A full balance again, so that a bag whose switch failed tries again
    // only after as much waste once more.
    void Refill() { balance_ = kCapacity; }
    int32_t Balance() const { return balance_; }

private:
    int32_t balance_ = kCapacity;
};
