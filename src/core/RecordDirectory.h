// Where each index's record lies, for Item: one slot per index below
// TableSize, in segments. Each growth adds one segment for the indices it
// adds, so growth neither copies nor zeroes a slot it had; a slot is written
// once, by the Add that fills its index, and read only below ItemCount.
// Index i lies in the newest segment whose first index is at most i: the
// scan starts there, since growth about doubles the table, half of all
// indices lie in the newest segment and a quarter in the one before.
#pragma once

#include "abi/Allocation.h"
#include "core/TextArena.h"

#include <cassert>
#include <cstdint>

class RecordDirectory {
public:
    // One segment per rung of the ladder, and a few more.
    static constexpr uint32_t kMostSegments = 32;

    RecordDirectory() = default;
    RecordDirectory(const RecordDirectory&) = delete;
    RecordDirectory& operator=(const RecordDirectory&) = delete;
    ~RecordDirectory() { ReleaseAll(); }

    uint32_t Length() const { return length_; }
    bool CanGrow() const { return count_ < kMostSegments; }

    // Slots for the indices length .. length - 1 + slots, not yet part of the
    // directory; null when they cannot be had.
    static TextRecord** AllocateSegment(uint32_t slots) {
        const uint64_t bytes = uint64_t{slots} * sizeof(TextRecord*);
        if (bytes != static_cast<std::size_t>(bytes)) return nullptr;  // beyond a 32-bit address space
        return static_cast<TextRecord**>(com::AllocateMemory(static_cast<std::size_t>(bytes)));
    }
    // Takes over a segment from AllocateSegment; the directory reaches newLength.
    void Grow(TextRecord** segment, uint32_t newLength) {
        assert(CanGrow() && newLength > length_);
        segments_[count_++] = {segment, length_};
        length_ = newLength;
    }

    TextRecord*& operator[](uint32_t index) {
        assert(index < length_);
        uint32_t s = count_ - 1;
        while (segments_[s].first > index) --s;
        return segments_[s].slots[index - segments_[s].first];
    }
    const TextRecord* operator[](uint32_t index) const { return const_cast<RecordDirectory&>(*this)[index]; }

    void ReleaseAll() {
        for (uint32_t s = 0; s < count_; ++s) com::FreeMemory(segments_[s].slots);
        count_ = 0;
        length_ = 0;
    }

private:
    struct Segment {
        TextRecord** slots;
        uint32_t first;  // the index of slots[0]
    };

    Segment segments_[kMostSegments] = {};
    uint32_t count_ = 0;
    uint32_t length_ = 0;
};
