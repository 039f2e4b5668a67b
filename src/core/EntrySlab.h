// Fresh entries made in bulk. One allocation from the seam holds a run of
// entry objects, each still an object of its own with its own count and its
// own life; the allocation goes when the last of them is destroyed.
//
// The run is cut into aligned chunks whose first word names the slab, so an
// entry finds its slab from its own address and carries no pointer to it:
// a table of a million slots saves four bytes per slot that way. Every entry
// lives in a slab, a single one in a slab of one.
//
// The slab knows of what it holds only its size, its alignment and that a
// fresh one is default-constructed; the entry calls EntryGone from its own
// disposal.
#pragma once

#include "abi/Allocation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

template <class Entry>
class EntrySlab {
public:
    // count fresh entries (count > 0) in one allocation; null when it cannot
    // be had.
    static EntrySlab* Make(uint32_t count);
    // The slab whose entry this is.
    static EntrySlab* Of(const Entry* entry);

    Entry* At(uint32_t index) const {
        unsigned char* chunk = firstChunk_ + index / kEntriesPerChunk * kChunkBytes;
        return reinterpret_cast<Entry*>(chunk + kEntryOffset + index % kEntriesPerChunk * sizeof(Entry));
    }
    // How many entries it was made with.
    uint32_t Size() const { return size_; }
    // One of the slab's entries has been destroyed; the last one frees it.
    void EntryGone();

private:
    static constexpr std::uintptr_t kChunkBytes = 256;
    // Each chunk starts with the slab's address, then as many entries as fit.
    static constexpr std::size_t kEntryOffset =
        (sizeof(EntrySlab*) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    static constexpr std::size_t kEntriesPerChunk = (kChunkBytes - kEntryOffset) / sizeof(Entry);
    static_assert(kEntriesPerChunk > 0, "a chunk must hold an entry");

    EntrySlab(void* memory, uint32_t count, unsigned char* firstChunk)
        : memory_(memory), size_(count), live_(count), firstChunk_(firstChunk) {}

    void* memory_;  // the allocation as the seam gave it; the slab sits at its start
    uint32_t size_;
    uint32_t live_;
    unsigned char* firstChunk_;  // aligned to kChunkBytes
};

template <class Entry>
EntrySlab<Entry>* EntrySlab<Entry>::Make(uint32_t count) {
    const std::size_t chunks = (std::size_t{count} + kEntriesPerChunk - 1) / kEntriesPerChunk;
    if (chunks > (std::numeric_limits<std::size_t>::max() - sizeof(EntrySlab) - kChunkBytes) / kChunkBytes)
        return nullptr;
    void* memory = com::AllocateMemory(sizeof(EntrySlab) + kChunkBytes - 1 + chunks * kChunkBytes);
    if (memory == nullptr) return nullptr;

    const auto afterHeader = reinterpret_cast<std::uintptr_t>(memory) + sizeof(EntrySlab);
    auto* firstChunk = reinterpret_cast<unsigned char*>((afterHeader + kChunkBytes - 1) & ~(kChunkBytes - 1));
    auto* slab = new (memory) EntrySlab(memory, count, firstChunk);
    for (std::size_t c = 0; c < chunks; ++c) {
        EntrySlab* owner = slab;
        std::memcpy(firstChunk + c * kChunkBytes, &owner, sizeof owner);
    }
    for (uint32_t i = 0; i < count; ++i) new (slab->At(i)) Entry();
    return slab;
}

template <class Entry>
EntrySlab<Entry>* EntrySlab<Entry>::Of(const Entry* entry) {
    const auto chunk = reinterpret_cast<std::uintptr_t>(entry) & ~(kChunkBytes - 1);
    EntrySlab* owner;
    std::memcpy(&owner, reinterpret_cast<const void*>(chunk), sizeof owner);
    return owner;
}

template <class Entry>
void EntrySlab<Entry>::EntryGone() {
    if (--live_ != 0) return;
    com::FreeMemory(memory_);
}
