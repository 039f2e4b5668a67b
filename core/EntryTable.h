// The bag's Entries: an entry object for every slot 0 .. length() - 1, held
// in slabs (EntrySlab) rather than through an array of references. Each
// growth adds one slab for the new slots, so slot s lies in the last slab
// whose first slot is at most s; the directory costs two words per growth
// instead of four bytes per slot, and finding an entry reads no array that
// is as large as the table.
//
// Clear renews a whole slab at a time, one new slab for each old one, highest
// slot first, so slabs keep their slot ranges and a Clear without memory
// (which makes the old entries fresh in place) leaves as many allocations
// as one with memory.
#pragma once

#include "core/EntrySlab.h"
#include "core/cBagEntry.h"

#include <cstdint>

class EntryTable {
public:
    // One slab per rung of the ladder, and a few more.
    static constexpr uint32_t kMaxSlabs = 32;
    static constexpr uint32_t kUnused = UINT32_MAX;

    EntryTable() {
        for (uint32_t& first : firstSlots_) first = kUnused;
    }
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;
    ~EntryTable() { ReleaseAll(); }

    cBagEntry* operator[](uint32_t slot) const {
        // The last slab that starts at or below slot. Growth roughly doubles
        // the table, so the slabs that start at or below the slot's highest
        // bit leave at most one more to step over (without a branch); only
        // tables grown one slot at a time past the ladder take the loop.
        uint32_t s = slabBelow_[BitLength(slot)];
        s += firstSlots_[s + 1] <= slot ? 1 : 0;
        while (firstSlots_[s + 1] <= slot) ++s;
        return EntrySlab::EntryAt(firstChunks_[s], slot - firstSlots_[s]);
    }
    uint32_t length() const { return length_; }

    bool CanGrow() const { return slabCount_ < kMaxSlabs; }
    // The slab's entries take slots first .. first + its size - 1; the entry
    // that held slot first (the top one, never used) is released. Needs
    // CanGrow().
    void Grow(EntrySlab* slab, uint32_t first);
    // Replaces every entry of slots 0 .. last (and the rest of the slab that
    // holds last) by a fresh one, highest slot first.
    void Renew(uint32_t last);
    // Releases every entry, lowest slot first; the table is empty afterwards.
    void ReleaseAll();

private:
    static uint32_t BitLength(uint32_t value) {
        return value == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(value));
    }
    // The last slot of slab s.
    uint32_t LastSlotOf(uint32_t s) const { return s + 1 < slabCount_ ? firstSlots_[s + 1] - 1 : length_ - 1; }
    void RenewSlab(uint32_t s);
    void UpdateSlabsBelow();

    EntrySlab* slabs_[kMaxSlabs] = {};
    unsigned char* firstChunks_[kMaxSlabs] = {};  // of each slab, for operator[]
    // One more than slabs, the last always unused, for the step in operator[].
    uint32_t firstSlots_[kMaxSlabs + 1];
    // For each bit length L, the last slab starting at or below 2^(L-1).
    uint32_t slabBelow_[33] = {};
    uint32_t slabCount_ = 0;
    uint32_t length_ = 0;
};

inline void EntryTable::Grow(EntrySlab* slab, uint32_t first) {
    if (first < length_) (*this)[first]->Release();
    slabs_[slabCount_] = slab;
    firstChunks_[slabCount_] = slab->FirstChunk();
    firstSlots_[slabCount_] = first;
    ++slabCount_;
    length_ = first + slab->Size();
    UpdateSlabsBelow();
}

inline void EntryTable::UpdateSlabsBelow() {
    uint32_t s = 0;
    for (uint32_t length = 0; length <= 32; ++length) {
        const uint64_t lowest = length == 0 ? 0 : uint64_t{1} << (length - 1);
        while (s + 1 < slabCount_ && firstSlots_[s + 1] <= lowest) ++s;
        slabBelow_[length] = s;
    }
}

inline void EntryTable::Renew(uint32_t last) {
    uint32_t top = slabCount_ - 1;
    while (firstSlots_[top] > last) --top;
    for (uint32_t s = top + 1; s-- > 0;) RenewSlab(s);
}

inline void EntryTable::RenewSlab(uint32_t s) {
    const uint32_t first = firstSlots_[s];
    const uint32_t last = LastSlotOf(s);
    EntrySlab* fresh = EntrySlab::Make(last - first + 1);
    EntrySlab* old = slabs_[s];
    for (uint32_t slot = last + 1; slot-- > first;) {
        cBagEntry* entry = old->Entry(slot - first);
        if (fresh == nullptr) {
            // Without memory for new entries the old ones are made fresh instead.
            entry->Reset();
        } else {
            entry->Release();  // the last one frees the old slab
        }
    }
    if (fresh != nullptr) {
        slabs_[s] = fresh;
        firstChunks_[s] = fresh->FirstChunk();
    }
}

inline void EntryTable::ReleaseAll() {
    for (uint32_t s = 0; s < slabCount_; ++s) {
        const uint32_t first = firstSlots_[s];
        const uint32_t last = LastSlotOf(s);
        EntrySlab* slab = slabs_[s];
        slabs_[s] = nullptr;
        firstChunks_[s] = nullptr;
        firstSlots_[s] = kUnused;
        for (uint32_t slot = first; slot <= last; ++slot) slab->Entry(slot - first)->Release();
    }
    slabCount_ = 0;
    length_ = 0;
    UpdateSlabsBelow();
}
