// The bytes of a bag's stored strings, kept in blocks the bag owns instead
// of one string allocation each: a new string usually costs no allocation,
// and emptying or destroying the bag frees a few blocks, not every string.
//
// Each string is a TextRecord: its place on its bucket's chain and its
// index, then its length and bytes, the length just before the bytes as in a
// string handle; 12 bytes of header and the bytes, padded to 4, on either
// architecture. A lookup reads the head record from the bucket and finds the
// length and (for short texts) the bytes on the same cache line. Records
// follow each other in index order, block by block in the order of the
// table of blocks, so growth relinks the chains by walking the blocks.
//
// A block's first word holds how far its records reach (in 4-byte units),
// written when the next record goes to a later block; the block that takes
// records now keeps that in used_ instead, and every later block is empty.
// Regular blocks double in size from kFirstBlockBytes to kLargestBlockBytes;
// a record longer than that gets a block of its own, placed right after the
// current one. rewind (the bag's Clear) frees those blocks of one record and
// keeps the others, which the next records fill again from the first; a
// record skips a kept block too small for it, which stays empty.
//
// reserve gets the block a record needs, and room for it in the table,
// before the bag changes anything, so an Add that fails for memory leaves the
// arena as it was.
#pragma once

#include "abi/Allocation.h"
#include "core/GrowingArray.h"
#include "core/RecordHandle.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

struct TextRecord {
    RecordHandle next;  // the record of next lower index on the same chain; kNoRecord at its end
    int32_t index;      // of the string in the bag
    uint32_t length;    // of the bytes that follow

    const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view Text() const { return {Bytes(), length}; }
};
static_assert(sizeof(TextRecord) == 12 && alignof(TextRecord) == 4, "one record layout on 32-bit and 64-bit");

class TextArena {
public:
    static constexpr std::size_t kUnitBytes = 4;
    static constexpr std::size_t kFirstBlockBytes = 512;
    // Every record of a regular block begins at a unit a handle can name.
    static constexpr std::size_t kLargestBlockBytes = kUnitBytes << kUnitBits;
    // Longer texts than a record's length field holds, or than this address
    // space can size, are refused.
    static constexpr std::size_t kLongestText = std::min<uint64_t>(UINT32_MAX, SIZE_MAX / 2);

    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() { release(); }

    // Makes sure the next append of length bytes needs no memory; false when
    // what it needs cannot be had.
    bool reserve(std::size_t length);
    // Gives back what reserve got and no append used.
    void unreserve();
    // The new record, after every other; reserve(text.size()) must come first.
    RecordPlace append(std::string_view text, int32_t index);
    // Empties the arena: frees the blocks of one long record each and keeps
    // the others for the records to come.
    void rewind();
    // Frees every block; the arena is empty and starts small again.
    void release();

    TextRecord& At(RecordPlace place) const {
        return *reinterpret_cast<TextRecord*>(blocks_[place.block].bytes + place.unit * kUnitBytes);
    }
    TextRecord& At(RecordHandle located) const { return At(PlaceOf(located)); }
    // How the chains name the record at place, whose index is index.
    RecordHandle HandleOf(RecordPlace place, int32_t index) const {
        return place.block < locatedBlocks_ ? LocatedHandle(place) : IndexHandle(index);
    }
    // Every record, oldest first, with its place.
    template <class Visit>
    void ForEach(Visit visit) const;

    std::size_t BlockCount() const { return blocks_.size(); }
    bool BlockTableFull() const { return blocks_.size() == blocks_.capacity(); }
    std::size_t LocatedBlocks() const { return locatedBlocks_; }
    // Gives index handles to the records of blocks from count on, so tests
    // reach those handles without 8 GiB of text; only while empty.
    void LocateOnlyFirstBlocks(std::size_t count) {
        assert(blocks_.size() == 0 && count <= kLocatedBlocks);
        locatedBlocks_ = count;
    }

private:
    struct TextBlock {
        unsigned char* bytes;
        std::size_t capacity;
    };
    // The block a record of recordBytes goes to, and whether it is a new one.
    struct Target {
        std::size_t block;
        bool fresh;
    };

    static constexpr std::size_t RecordBytes(std::size_t length) {
        return (sizeof(TextRecord) + length + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
    }
    static constexpr bool IsLong(std::size_t recordBytes) { return recordBytes > kLargestBlockBytes - kUnitBytes; }
    static uint32_t EndOf(const unsigned char* block) {
        uint32_t units;
        std::memcpy(&units, block, sizeof units);
        return units;
    }
    static void SetEnd(unsigned char* block, std::size_t usedBytes) {
        const auto units = static_cast<uint32_t>(usedBytes / kUnitBytes);
        std::memcpy(block, &units, sizeof units);
    }
    Target TargetFor(std::size_t recordBytes) const;
    void MoveTo(Target target, std::size_t recordBytes);

    GrowingArray<TextBlock> blocks_;
    std::size_t current_ = 0;  // the block that takes records, when there is one
    std::size_t used_ = 0;     // bytes of block current_ in use, its first word included
    unsigned char* spare_ = nullptr;  // got by reserve, placed by the append that needs it
    std::size_t spareCapacity_ = 0;
    std::size_t nextBlockBytes_ = kFirstBlockBytes;
    std::size_t locatedBlocks_ = kLocatedBlocks;
};

inline TextArena::Target TextArena::TargetFor(std::size_t recordBytes) const {
    if (current_ < blocks_.size() && blocks_[current_].capacity - used_ >= recordBytes) return {current_, false};
    const std::size_t next = blocks_.size() == 0 ? 0 : current_ + 1;
    if (IsLong(recordBytes)) return {next, true};
    for (std::size_t b = next; b < blocks_.size(); ++b) {
        if (blocks_[b].capacity - kUnitBytes >= recordBytes) return {b, false};
    }
    return {blocks_.size(), true};
}

inline bool TextArena::reserve(std::size_t length) {
    if (length > kLongestText) return false;
    const std::size_t recordBytes = RecordBytes(length);
    if (!TargetFor(recordBytes).fresh) return true;
    assert(spare_ == nullptr && "each reserve is followed by its append or unreserve");
    if (!blocks_.reserve_one()) return false;
    const std::size_t capacity =
        IsLong(recordBytes) ? kUnitBytes + recordBytes : std::max(nextBlockBytes_, kUnitBytes + recordBytes);
    spare_ = static_cast<unsigned char*>(com::AllocateMemory(capacity));
    if (spare_ == nullptr) {
        blocks_.unreserve();
        return false;
    }
    spareCapacity_ = capacity;
    return true;
}

inline void TextArena::unreserve() {
    com::FreeMemory(spare_);
    spare_ = nullptr;
    blocks_.unreserve();
}

inline void TextArena::MoveTo(Target target, std::size_t recordBytes) {
    if (current_ < blocks_.size()) SetEnd(blocks_[current_].bytes, used_);
    // Kept blocks passed over stay empty.
    for (std::size_t b = current_ + 1; b < target.block && b < blocks_.size(); ++b) SetEnd(blocks_[b].bytes, kUnitBytes);
    if (target.fresh) {
        assert(spare_ != nullptr && spareCapacity_ >= kUnitBytes + recordBytes && "append needs its reserve");
        blocks_.insert(target.block, {spare_, spareCapacity_});
        spare_ = nullptr;
        if (!IsLong(recordBytes) && nextBlockBytes_ < kLargestBlockBytes) nextBlockBytes_ *= 2;
    }
    current_ = target.block;
    used_ = kUnitBytes;
}

inline RecordPlace TextArena::append(std::string_view text, int32_t index) {
    const std::size_t recordBytes = RecordBytes(text.size());
    const Target target = TargetFor(recordBytes);
    if (target.fresh || target.block != current_) MoveTo(target, recordBytes);
    const RecordPlace place{current_, static_cast<uint32_t>(used_ / kUnitBytes)};
    unsigned char* at = blocks_[current_].bytes + used_;
    used_ += recordBytes;
    auto* record = new (at) TextRecord{kNoRecord, index, static_cast<uint32_t>(text.size())};
    if (!text.empty()) std::memcpy(record + 1, text.data(), text.size());
    return place;
}

template <class Visit>
void TextArena::ForEach(Visit visit) const {
    for (std::size_t b = 0; b <= current_ && b < blocks_.size(); ++b) {
        const unsigned char* block = blocks_[b].bytes;
        const std::size_t end = b == current_ ? used_ : EndOf(block) * kUnitBytes;
        for (std::size_t at = kUnitBytes; at < end;) {
            const RecordPlace place{b, static_cast<uint32_t>(at / kUnitBytes)};
            TextRecord& record = At(place);
            at += RecordBytes(record.length);
            visit(record, place);
        }
    }
}

inline void TextArena::rewind() {
    unreserve();
    blocks_.retain([](const TextBlock& block) {
        if (block.capacity <= kLargestBlockBytes) return true;
        com::FreeMemory(block.bytes);
        return false;
    });
    current_ = 0;
    used_ = kUnitBytes;
}

inline void TextArena::release() {
    unreserve();
    for (std::size_t b = 0; b < blocks_.size(); ++b) com::FreeMemory(blocks_[b].bytes);
    blocks_.release();
    current_ = 0;
    used_ = 0;
    nextBlockBytes_ = kFirstBlockBytes;
}
