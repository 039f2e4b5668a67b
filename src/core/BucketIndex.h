// The bag's buckets, one per slot of the table: for each, the handle of the
// record that heads its chain and a byte of marks, both picked by a
// string's spread (the bag's chain hash of its bytes).
//
// The bucket is the spread's high bits scaled to the bucket count (a
// multiply, no division); the mark is one of eight bits picked by its low
// three bits, which the bucket leaves unused. A bucket's marks are the or of
// the marks of every string on its chain, so a lookup of an absent string
// mostly ends on them, in an array a quarter the size of the heads, without
// reading a record; eight bits let half as many misses on to a chain as four
// would, for half a byte a bucket more. A zeroed index is an empty table.
//
// Lookups on other threads may read heads and marks while a keyed switch
// zeroes the heads and pushes every record again in place (ZeroHeadsShared,
// Push): every word of theirs is read and written as a shared word. The
// switch leaves the marks as they were and adds the new spreads' to them, so
// marks that rule a string out under either spread do so while it runs too;
// the old bits stay until the table grows or is cleared.
#pragma once

#include "abi/Block.h"
#include "core/RecordHandle.h"
#include "core/SharedWord.h"

#include <cstdint>

class BucketIndex {
public:
    static constexpr uint32_t kMarkBits = 8;

    // count empty buckets in place of none; false when they cannot be had.
    bool allocate(uint32_t count) { return heads_.allocate(count) && marks_.allocate(count); }
    void swap(BucketIndex& other) noexcept {
        heads_.swap(other.heads_);
        marks_.swap(other.marks_);
    }
    // Every bucket empty again; the count stays.
    void zero() {
        heads_.zero();
        marks_.zero();
    }
    // Every chain empty, word by word, under lookups that may be reading
    // the heads; the marks stay.
    void ZeroHeadsShared() {
        for (uint32_t b = 0; b < heads_.length(); ++b) StoreShared(heads_[b], kNoRecord);
    }
    void release() {
        heads_.reset();
        marks_.reset();
    }
    uint32_t length() const { return heads_.length(); }

    // The chain a string of this spread lies on, from its newest record;
    // kNoRecord, and ruled out, when the marks show that none does.
    struct Chain {
        RecordHandle head;
        bool ruledOut;
    };
    Chain MarkedChainOf(uint32_t spread) const {
        const uint32_t b = BucketOf(spread);
        if ((MarksOf(b) & MarkOf(spread)) == 0) return {kNoRecord, true};
        return {LoadShared(heads_[b]), false};
    }
    // Puts the record named by handle, whose bytes have this spread, at the
    // head of its chain; next is that record's link to the rest of it.
    void Push(RecordHandle& next, RecordHandle handle, uint32_t spread) {
        const uint32_t b = BucketOf(spread);
        StoreShared(next, LoadShared(heads_[b]));
        StoreShared(heads_[b], handle);
        // One writer at a time: a load and a store, no locked or.
        StoreShared(marks_[b], static_cast<uint8_t>(LoadShared(marks_[b]) | MarkOf(spread)));
    }

    // Asks for the lines a Push of this spread writes, ahead of it.
    void Prefetch(uint32_t spread) const {
        const uint32_t b = BucketOf(spread);
        __builtin_prefetch(&heads_[b], 1);
        __builtin_prefetch(&marks_[b], 1);
    }

    uint32_t BucketOf(uint32_t spread) const {
        return static_cast<uint32_t>((uint64_t{spread} * heads_.length()) >> 32);
    }
    static uint8_t MarkOf(uint32_t spread) { return static_cast<uint8_t>(1u << (spread & (kMarkBits - 1))); }
    // The marks of bucket b.
    uint8_t MarksOf(uint32_t b) const { return LoadShared(marks_[b]); }
    // What bucket b's chain begins with, for the layout checks of tests.
    RecordHandle HeadOf(uint32_t b) const { return LoadShared(heads_[b]); }

private:
    com::Block<RecordHandle> heads_;
    com::Block<uint8_t> marks_;
};
