// The bag's buckets, one per slot of the table: for each, the record that
// heads its chain and a byte of marks, both picked by a string's spread (the
// bag's chain hash of its bytes).
//
// The bucket is the spread's high bits scaled to the bucket count (a
// multiply, no division); the mark is one of eight bits picked by its low
// three bits, which the bucket leaves unused. A bucket's marks are the
// or of the marks of every string on its chain, so a lookup of an absent
// string mostly ends on that byte, in an array a quarter the size of the
// heads, without reading a record. A zeroed index is an empty table.
#pragma once

#include "abi/Block.h"
#include "core/TextArena.h"

#include <cstdint>

class BucketIndex {
public:
    // count empty buckets in place of none; false (and the index stays empty)
    // when they cannot be had.
    bool Allocate(uint32_t count) { return heads_.allocate(count) && marks_.allocate(count); }
    void Swap(BucketIndex& other) noexcept {
        heads_.swap(other.heads_);
        marks_.swap(other.marks_);
    }
    uint32_t Count() const { return heads_.length(); }

    // The chain a string of this spread lies on, from its newest record; null
    // when the marks show that none does.
    const TextRecord* ChainOf(uint32_t spread) const {
        const uint32_t b = BucketOf(spread);
        return (marks_[b] & MarkOf(spread)) == 0 ? nullptr : heads_[b];
    }
    // Puts the record, whose bytes have this spread, at the head of its chain.
    void Push(TextRecord& record, uint32_t spread) {
        const uint32_t b = BucketOf(spread);
        record.next = heads_[b];
        heads_[b] = &record;
        marks_[b] |= MarkOf(spread);
    }
    // Every bucket empty again; the count stays.
    void Zero() {
        heads_.zero();
        marks_.zero();
    }
    void Release() {
        heads_.reset();
        marks_.reset();
    }

    uint32_t BucketOf(uint32_t spread) const {
        return static_cast<uint32_t>((uint64_t{spread} * heads_.length()) >> 32);
    }
    static uint8_t MarkOf(uint32_t spread) { return static_cast<uint8_t>(1u << (spread & 7u)); }
    // What bucket b holds, for the layout checks of tests.
    const TextRecord* HeadOf(uint32_t b) const { return heads_[b]; }
    uint8_t MarksOf(uint32_t b) const { return marks_[b]; }

private:
    com::Block<TextRecord*> heads_;
    com::Block<uint8_t> marks_;
};
