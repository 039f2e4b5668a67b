// The bytes of a bag's stored strings, kept in blocks the bag owns instead
// of one string allocation each: a new string usually costs no allocation,
// and emptying or destroying the bag frees a few blocks, not every string.
//
// Each string is a TextRecord: its place on its bucket's chain, then its
// length and index packed in one word, then its bytes, padded to 4: 8 bytes
// of header on either architecture for the strings of fewer than 255 bytes
// and of an index below 2^24, 16 for the others, which keep length and index
// in words of their own. A lookup reads the head record from the bucket and
// finds the length and (for short texts) the bytes on the same cache line.
//
// Regular blocks double in size from kFirstBlockBytes to kLargestBlockBytes
// and take records one after the other, in index order; each block's first
// word holds how far its records reach (in 4-byte units). A record longer
// than a regular block takes gets a block of its own, put right after the
// regular block that takes records now (the current one), which goes on
// taking the short strings that follow: a few long strings among many
// short ones cost their own bytes, not a block of short ones each. So the
// records of index order lie in the current block and the long blocks after
// it, and the bag relinks its chains through its directory, not block by
// block. rewind (the bag's Clear) frees the long blocks and keeps the
// regular ones, which the next records fill again from the first; a record
// skips a kept block too small for it, which stays empty.
//
// reserve gets the block a record needs, and room for it in the table,
// before the bag changes anything, so an Add that fails for memory leaves the
// arena as it was. The common case, a record that fits the current block,
// stays inline in both; the rest is out of line.
#pragma once

#include "abi/Allocation.h"
#include "core/GrowingArray.h"
#include "core/RecordHandle.h"
#include "core/TextWords.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

struct TextRecord {
    // The length field of the packed word: a length below kLongForm, or
    // kLongForm for a record whose length and index follow in words of their own.
    static constexpr uint32_t kLengthBits = 8;
    static constexpr uint32_t kLongForm = (1u << kLengthBits) - 1;
    // Indices that the packed word holds beside a length.
    static constexpr int64_t kPackedIndices = int64_t{1} << (32 - kLengthBits);
    static constexpr std::size_t kPackedHeaderBytes = 8;
    static constexpr std::size_t kLongHeaderBytes = 16;

    RecordHandle next;  // the record of next lower index on the same chain; kNoRecord at its end
    uint32_t packed;    // index << kLengthBits | length, or kLongForm

    static constexpr bool Packs(std::size_t length, int32_t index) {
        return length < kLongForm && index < kPackedIndices;
    }
    static constexpr std::size_t HeaderBytes(std::size_t length, int32_t index) {
        return Packs(length, index) ? kPackedHeaderBytes : kLongHeaderBytes;
    }

    bool Packed() const { return (packed & kLongForm) != kLongForm; }
    uint32_t Length() const { return Packed() ? packed & kLongForm : LongWord(0); }
    int32_t Index() const { return static_cast<int32_t>(Packed() ? packed >> kLengthBits : LongWord(1)); }
    const char* Bytes() const {
        return reinterpret_cast<const char*>(this) + (Packed() ? kPackedHeaderBytes : kLongHeaderBytes);
    }
    std::string_view Text() const { return {Bytes(), Length()}; }
    // What a record of length bytes holds in its length field when it is
    // packed; no record's field is kNotPacked, so a longer text matches none.
    static constexpr uint32_t kNotPacked = kLongForm + 1;
    static constexpr uint32_t PackedField(std::size_t length) {
        return length < kLongForm ? static_cast<uint32_t>(length) : kNotPacked;
    }
    uint32_t Field() const { return packed & kLongForm; }
    // A packed record's bytes and index.
    const char* PackedBytes() const { return reinterpret_cast<const char*>(this) + kPackedHeaderBytes; }
    int32_t PackedIndex() const { return static_cast<int32_t>(packed >> kLengthBits); }
    // Whether a record whose field is not the packed field of length holds
    // length bytes all the same, in its own words.
    bool LongOfLength(std::size_t length) const { return Field() == kLongForm && LongWord(0) == length; }
    // The bytes, when the record holds length of them; null otherwise. A
    // packed record of another length is told at its packed word alone.
    const char* BytesIfLength(std::size_t length) const {
        if (Field() == PackedField(length)) return PackedBytes();
        return LongOfLength(length) ? reinterpret_cast<const char*>(this) + kLongHeaderBytes : nullptr;
    }

private:
    uint32_t LongWord(std::size_t i) const {
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(this) + kPackedHeaderBytes + 4 * i, sizeof word);
        return word;
    }
};
static_assert(sizeof(TextRecord) == TextRecord::kPackedHeaderBytes && alignof(TextRecord) == 4,
              "one record layout on 32-bit and 64-bit");

class TextArena {
public:
    static constexpr std::size_t kUnitBytes = ::kUnitBytes;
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

    static constexpr std::size_t RecordBytes(std::size_t length, int32_t index) {
        return (TextRecord::HeaderBytes(length, index) + length + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
    }

    // Makes sure the next append of length bytes at index needs no memory;
    // false when what it needs cannot be had.
    bool reserve(std::size_t length, int32_t index) {
        return Fits(length, index) || (length <= kLongestText && ReserveElsewhere(length, index));
    }
    // Whether the next append of length bytes at index fits the current block.
    bool Fits(std::size_t length, int32_t index) const {
        return length <= kLongestText && RecordBytes(length, index) <= room_;
    }
    // Gives back what reserve got and no append used.
    void unreserve();
    // The new record; reserve(text.size(), index) must come first.
    RecordPlace append(std::string_view text, int32_t index) {
        const std::size_t recordBytes = RecordBytes(text.size(), index);
        if (recordBytes > room_) return AppendElsewhere(text, index);
        const RecordPlace place{base_ - 1, static_cast<uint32_t>(used_ / kUnitBytes)};
        Write(currentBytes_ + used_, text, index);
        used_ += recordBytes;
        room_ -= recordBytes;
        SetEnd(currentBytes_, used_);
        return place;
    }
    // Empties the arena: frees the blocks of one long record each and keeps
    // the others for the records to come.
    void rewind();
    // Frees every block; the arena is empty and starts small again.
    void release();

    // No record appended from now on lies in a block before this one.
    std::size_t FloorBlock() const { return base_ == 0 ? 0 : base_ - 1; }
    // The block that takes the records that fit it.
    std::size_t CurrentBlock() const { return FloorBlock(); }
    // Where the next append of length bytes at index goes: its block, and
    // FloorBlock() once it is there.
    struct Placement {
        std::size_t block;
        std::size_t floor;
    };
    Placement NextPlacement(std::size_t length, int32_t index) const;

    TextRecord& At(RecordPlace place) const {
        return *reinterpret_cast<TextRecord*>(blocks_[place.block].bytes + place.unit * kUnitBytes);
    }
    // The record a located handle names (RecordHandle.h): in a 32-bit
    // process straight from its address, which the handle holds.
    TextRecord& At(RecordHandle located) const {
        if constexpr (kAddressHandles) return *reinterpret_cast<TextRecord*>(AddressOf(located));
        return At(PlaceOf(located));
    }
    // How the chains name the record at place, whose index is index.
    RecordHandle HandleOf(RecordPlace place, int32_t index) const {
        if (place.block >= locatedBlocks_) return IndexHandle(index);
        if constexpr (kAddressHandles) return AddressHandle(reinterpret_cast<uintptr_t>(&At(place)));
        return LocatedHandle(place);
    }
    // Where the record a located handle names lies; false when the handle
    // names none of the arena's blocks. For the layout checks of tests: in a
    // 32-bit process it searches the blocks.
    bool FindLocated(RecordHandle located, RecordPlace& place) const;
    // Every record with its place, block by block (which is not index order).
    template <class Visit>
    void ForEach(Visit visit) const;

    std::size_t BlockCount() const { return blocks_.size(); }
    bool BlockTableFull() const { return blocks_.size() == blocks_.capacity(); }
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
    // The block a record that does not fit the current one goes to.
    struct Target {
        std::size_t block;
        bool fresh;  // a new block, inserted there
    };

    static constexpr bool IsLong(std::size_t recordBytes) { return recordBytes > kLargestBlockBytes - kUnitBytes; }
    static bool IsRegular(const TextBlock& block) { return block.capacity <= kLargestBlockBytes; }
    static uint32_t EndOf(const unsigned char* block) {
        uint32_t units;
        std::memcpy(&units, block, sizeof units);
        return units;
    }
    static void SetEnd(unsigned char* block, std::size_t usedBytes) {
        const auto units = static_cast<uint32_t>(usedBytes / kUnitBytes);
        std::memcpy(block, &units, sizeof units);
    }
    static void Write(unsigned char* at, std::string_view text, int32_t index);

    // Out of line (TextArena.cpp): once in many records.
    Target TargetFor(std::size_t recordBytes) const;
    bool ReserveElsewhere(std::size_t length, int32_t index);
    RecordPlace AppendElsewhere(std::string_view text, int32_t index);
    void MakeCurrent(std::size_t block);

    GrowingArray<TextBlock> blocks_;
    // Blocks 0 .. base_ - 1 are the current regular block (base_ - 1) and
    // those before it, base_ .. base_ + longAfter_ - 1 long blocks put after
    // it, and every later block a kept regular one, still empty.
    std::size_t base_ = 0;
    std::size_t longAfter_ = 0;
    unsigned char* currentBytes_ = nullptr;
    std::size_t used_ = 0;  // bytes of the current block in use, its first word included
    std::size_t room_ = 0;  // bytes left in it; 0 while there is none
    unsigned char* spare_ = nullptr;  // got by reserve, placed by the append that needs it
    std::size_t spareCapacity_ = 0;
    std::size_t nextBlockBytes_ = kFirstBlockBytes;
    std::size_t locatedBlocks_ = kLocatedBlocks;
};

inline void TextArena::Write(unsigned char* at, std::string_view text, int32_t index) {
    const auto length = static_cast<uint32_t>(text.size());
    if (TextRecord::Packs(text.size(), index)) {
        new (at) TextRecord{kNoRecord, static_cast<uint32_t>(index) << TextRecord::kLengthBits | length};
    } else {
        new (at) TextRecord{kNoRecord, TextRecord::kLongForm};
        std::memcpy(at + TextRecord::kPackedHeaderBytes, &length, sizeof length);
        std::memcpy(at + TextRecord::kPackedHeaderBytes + 4, &index, sizeof index);
    }
    text_words::CopyText(at + TextRecord::HeaderBytes(text.size(), index), text.data(), text.size());
}

template <class Visit>
void TextArena::ForEach(Visit visit) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const unsigned char* block = blocks_[b].bytes;
        const std::size_t end = EndOf(block) * kUnitBytes;
        for (std::size_t at = kUnitBytes; at < end;) {
            const RecordPlace place{b, static_cast<uint32_t>(at / kUnitBytes)};
            TextRecord& record = At(place);
            at += RecordBytes(record.Length(), record.Index());
            visit(record, place);
        }
    }
}
