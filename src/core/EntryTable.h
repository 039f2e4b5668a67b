// The bag's Entries: an entry object for every slot 0 .. length() - 1, held
// in slabs (EntrySlab) rather than through an array of references. Each
// growth adds one slab for the new slots, so slot s lies in the newest slab
// whose first slot is at most s; the directory is one record per growth
// instead of four bytes per slot. The lookup scans from the newest slab
// down: new entries, the bulk of lookups, lie in the newest slab, and growth
// roughly doubles the table, so half of all slots lie in the newest slab and
// a quarter in the one before.
//
// Clear renews a whole slab at a time, one new slab for each old one, highest
// slot first, so slabs keep their slot ranges and a Clear without memory
// (which makes the old entries fresh in place) leaves as many allocations
// as one with memory.
#pragma once

#include "core/EntrySlab.h"
#include "core/cBagEntry.h"

#include <cassert>
#include <cstdint>

class EntryTable {
public:
    using Slab = EntrySlab<cBagEntry>;
    // One slab per rung of the ladder, and a few more.
    static constexpr uint32_t kMaxSlabs = 32;

    EntryTable() = default;
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;
    ~EntryTable() { ReleaseAll(); }

    cBagEntry* operator[](uint32_t slot) const {
        assert(slot < length_);
        uint32_t s = slabCount_ - 1;
        while (slabs_[s].firstSlot > slot) --s;
        return slabs_[s].slab->At(slot - slabs_[s].firstSlot);
    }
    uint32_t length() const { return length_; }

    bool CanGrow() const { return slabCount_ < kMaxSlabs; }
    // The slab's entries take slots first .. first + its size - 1; the entry
    // that held slot first (the top one, never used) is released. Needs
    // CanGrow().
    void Grow(Slab* slab, uint32_t first);
    // Replaces every entry of slots 0 .. last (and the rest of the slab that
    // holds last) by a fresh one, highest slot first.
    void Renew(uint32_t last);
    // Releases every entry, lowest slot first; the table is empty afterwards.
    void ReleaseAll();

private:
    struct SlabRecord {
        Slab* slab;
        uint32_t firstSlot;  // of its first entry
    };
    // How many slots slab s holds: all its entries but, in every slab before
    // the newest, the top one, which the next growth released.
    uint32_t SlotsOf(uint32_t s) const {
        return (s + 1 < slabCount_ ? slabs_[s + 1].firstSlot : length_) - slabs_[s].firstSlot;
    }
    void RenewSlab(uint32_t s);

    SlabRecord slabs_[kMaxSlabs] = {};
    uint32_t slabCount_ = 0;
    uint32_t length_ = 0;
};

inline void EntryTable::Grow(Slab* slab, uint32_t first) {
    assert(CanGrow() && first <= length_);
    if (first < length_) (*this)[first]->Release();
    slabs_[slabCount_++] = {slab, first};
    length_ = first + slab->Size();
}

inline void EntryTable::Renew(uint32_t last) {
    for (uint32_t s = slabCount_; s-- > 0;) {
        if (slabs_[s].firstSlot <= last) RenewSlab(s);
    }
}

inline void EntryTable::RenewSlab(uint32_t s) {
    Slab* old = slabs_[s].slab;
    const uint32_t slots = SlotsOf(s);
    Slab* fresh = Slab::Make(slots);
    for (uint32_t i = slots; i-- > 0;) {
        if (fresh == nullptr) {
            // Without memory for new entries the old ones are made fresh instead.
            old->At(i)->Reset();
        } else {
            old->At(i)->Release();  // the last one frees the old slab
        }
    }
    if (fresh != nullptr) slabs_[s].slab = fresh;
}

inline void EntryTable::ReleaseAll() {
    for (uint32_t s = 0; s < slabCount_; ++s) {
        Slab* slab = slabs_[s].slab;
        const uint32_t slots = SlotsOf(s);
        for (uint32_t i = 0; i < slots; ++i) slab->At(i)->Release();
    }
    for (SlabRecord& record : slabs_) record = {};
    slabCount_ = 0;
    length_ = 0;
}
