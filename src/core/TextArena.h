// The bytes of a bag's stored strings, kept in blocks the bag owns instead
// of one string allocation each: a new string usually costs no allocation,
// and emptying or destroying the bag frees a few blocks, not every string.
//
// Each string is a TextRecord: its place on its bucket's chain and its
// index, then its length and bytes, the length just before the bytes as in a
// string handle. A lookup reads the head record from the bucket and finds the
// length and (for short texts) the bytes on the same cache line. Records
// follow each other in the order they were appended, which is index order,
// so growth relinks the chains by walking the blocks from the oldest.
//
// Blocks come from the seam and double in size from kFirstBlockBytes up to
// kLargestBlockBytes (a longer text gets a block of its own size). Reserve
// gets the block a record needs before the bag changes anything, so an Add
// that fails for memory leaves the arena as it was.
#pragma once

#include "abi/Allocation.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

struct TextRecord {
    TextRecord* next;  // the record of next lower index on the same chain; null at its end
    int32_t index;     // of the string in the bag
    uint32_t length;   // of the bytes that follow

    const char* Bytes() const;
    std::string_view Text() const { return {Bytes(), length}; }
};

// The bytes follow the length directly, even where the record's alignment
// would pad its end.
constexpr std::size_t kRecordBytesOffset = offsetof(TextRecord, length) + sizeof(uint32_t);

inline const char* TextRecord::Bytes() const { return reinterpret_cast<const char*>(this) + kRecordBytesOffset; }

class TextArena {
public:
    static constexpr std::size_t kFirstBlockBytes = 512;
    static constexpr std::size_t kLargestBlockBytes = 64 * 1024;

    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() { ReleaseAll(); }

    // Makes sure the next Append of length bytes needs no memory; false when
    // the block it needs cannot be had.
    bool Reserve(std::size_t length);
    // Gives back what Reserve got and no Append used.
    void Unreserve();
    // The new record, after every other; Reserve(text.size()) must come first.
    TextRecord* Append(std::string_view text, int32_t index);
    // Every record, oldest first.
    template <class Visit>
    void ForEach(Visit visit) const;
    // Frees every block; the arena is empty and starts small again.
    void ReleaseAll();

    std::size_t BlockCount() const;

private:
    struct Block {
        Block* next;
        std::size_t capacity;  // bytes for records after the header
        std::size_t used;
    };
    static constexpr std::size_t RoundUp(std::size_t bytes) {
        return (bytes + alignof(TextRecord) - 1) / alignof(TextRecord) * alignof(TextRecord);
    }
    static std::size_t HeaderBytes() { return RoundUp(sizeof(Block)); }
    static std::size_t RecordBytes(std::size_t length) { return RoundUp(kRecordBytesOffset + length); }
    static unsigned char* RecordsOf(Block* block) { return reinterpret_cast<unsigned char*>(block) + HeaderBytes(); }
    bool Fits(std::size_t recordBytes) const { return last_ != nullptr && last_->capacity - last_->used >= recordBytes; }

    Block* first_ = nullptr;
    Block* last_ = nullptr;
    Block* spare_ = nullptr;  // got by Reserve, linked in by the Append that needs it
    std::size_t nextBlockBytes_ = kFirstBlockBytes;
};

inline bool TextArena::Reserve(std::size_t length) {
    const std::size_t limit = SIZE_MAX / 2;  // no size below can overflow
    if (length > limit) return false;
    const std::size_t recordBytes = RecordBytes(length);
    if (Fits(recordBytes)) return true;
    assert(spare_ == nullptr && "each Reserve is followed by its Append or Unreserve");
    std::size_t capacity = nextBlockBytes_ - HeaderBytes();
    if (capacity < recordBytes) capacity = recordBytes;
    void* memory = com::AllocateMemory(HeaderBytes() + capacity);
    if (memory == nullptr) return false;
    spare_ = new (memory) Block{nullptr, capacity, 0};
    return true;
}

inline void TextArena::Unreserve() {
    com::FreeMemory(spare_);
    spare_ = nullptr;
}

inline TextRecord* TextArena::Append(std::string_view text, int32_t index) {
    const std::size_t recordBytes = RecordBytes(text.size());
    if (!Fits(recordBytes)) {
        assert(spare_ != nullptr && spare_->capacity >= recordBytes && "Append needs its Reserve");
        // The rest of the last block stays unused: records never straddle blocks.
        (last_ == nullptr ? first_ : last_->next) = spare_;
        last_ = spare_;
        spare_ = nullptr;
        if (nextBlockBytes_ < kLargestBlockBytes) nextBlockBytes_ *= 2;
    }
    unsigned char* place = RecordsOf(last_) + last_->used;
    last_->used += recordBytes;
    auto* record = new (place) TextRecord{nullptr, index, static_cast<uint32_t>(text.size())};
    if (!text.empty()) std::memcpy(place + kRecordBytesOffset, text.data(), text.size());
    return record;
}

template <class Visit>
void TextArena::ForEach(Visit visit) const {
    for (Block* block = first_; block != nullptr; block = block->next) {
        unsigned char* records = RecordsOf(block);
        for (std::size_t at = 0; at < block->used;) {
            auto* record = reinterpret_cast<TextRecord*>(records + at);
            at += RecordBytes(record->length);
            visit(*record);
        }
    }
}

inline void TextArena::ReleaseAll() {
    Unreserve();
    for (Block* block = first_; block != nullptr;) {
        Block* next = block->next;
        com::FreeMemory(block);
        block = next;
    }
    first_ = nullptr;
    last_ = nullptr;
    nextBlockBytes_ = kFirstBlockBytes;
}

inline std::size_t TextArena::BlockCount() const {
    std::size_t count = 0;
    for (Block* block = first_; block != nullptr; block = block->next) ++count;
    return count;
}
