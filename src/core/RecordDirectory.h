// Where each index's record lies, for Item, for index handles and for the
// relinking of the chains: pages of kPageSlots slots, one page allocated
// when the first index of its range arrives, so the directory grows with the
// count, never copies a slot, and finds index i with a shift and a mask.
// Pages stay when the bag is cleared.
//
// A slot names the record's block, counted from its page's floor block (the
// arena's floor when the page's first record arrived, which no later record
// of the page lies before), above its unit in that block. A page is narrow
// while its records lie within kNarrowReach blocks of its floor: two bytes a
// slot, which is every page of strings shorter than a few hundred bytes
// (kPageSlots of them fill one or two regular blocks) but the first, whose
// records fill the arena's small first blocks. Its first record farther out
// makes it wide, four bytes a slot, for good: a page's records
// lie in the blocks the arena filled or put beside while they arrived, one
// new block a record at most, and the few small blocks a refill skips, so
// the distance fits kDistanceBits with room to spare.
//
// reserve gets what put will need, a new page or a wide one, before the bag
// changes anything; the arena tells where the next record goes.
#pragma once

#include "abi/Allocation.h"
#include "core/GrowingArray.h"
#include "core/RecordHandle.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

class RecordDirectory {
public:
    static constexpr uint32_t kPageBits = 10;
    static constexpr uint32_t kPageSlots = 1u << kPageBits;
    static constexpr uint32_t kDistanceBits = 32 - kUnitBits;
    static constexpr uint32_t kNarrowDistanceBits = 16 - kUnitBits;
    static constexpr std::size_t kNarrowReach = std::size_t{1} << kNarrowDistanceBits;
    static_assert(kPageSlots + 64 < (1u << kDistanceBits), "a page's records always lie within its reach");

    RecordDirectory() = default;
    RecordDirectory(const RecordDirectory&) = delete;
    RecordDirectory& operator=(const RecordDirectory&) = delete;
    ~RecordDirectory() { release(); }

    // Whether put(index, a record in block, ...) needs nothing reserve gets:
    // index's page is there, and narrow only if block is within its reach.
    bool Takes(int32_t index, std::size_t block) const {
        if (!HasPage(index)) return false;
        const Page& page = pages_[PageOf(index)];
        return page.Wide() || SlotOf(index) == 0 || block - page.floorBlock < kNarrowReach;
    }
    // Makes sure put(index, a record in block, floor) needs no memory; false
    // when what it needs cannot be had. index is at most one past the
    // highest index put so far.
    bool reserve(int32_t index, std::size_t block, std::size_t floor);
    // Gives back what reserve got and no put used.
    void unreserve() {
        com::FreeMemory(narrowSpare_);
        narrowSpare_ = nullptr;
        com::FreeMemory(wideSpare_);
        wideSpare_ = nullptr;
        pages_.unreserve();
    }
    // Index's record lies at place, in a block at or after floor, as every
    // later record of its page will; reserve(index, place.block, floor) must
    // come first.
    void put(int32_t index, RecordPlace place, std::size_t floor) {
        const std::size_t p = PageOf(index);
        if (p == pages_.size()) AdoptPage(floor);
        Page& page = pages_[p];
        const uint32_t slot = SlotOf(index);
        if (slot == 0) page.floorBlock = floor;
        const std::size_t distance = place.block - page.floorBlock;
        assert(place.block >= page.floorBlock && distance < (std::size_t{1} << kDistanceBits));
        if (!page.Wide() && distance >= kNarrowReach) Widen(page, slot);
        const uint32_t named = static_cast<uint32_t>(distance << kUnitBits) | place.unit;
        if (page.Wide()) {
            page.WideSlots()[slot] = named;
        } else {
            page.NarrowSlots()[slot] = static_cast<uint16_t>(named);
        }
    }
    // Where index's record lies; index below the count of strings put.
    RecordPlace PlaceOf(int32_t index) const {
        const Page& page = pages_[PageOf(index)];
        const uint32_t slot = __builtin_expect(page.Wide(), 0) ? page.WideSlots()[SlotOf(index)]
                                                                : page.NarrowSlots()[SlotOf(index)];
        return {page.floorBlock + (slot >> kUnitBits), slot & kUnitMask};
    }
    // visit(index, place) for every index below count, in index order: a
    // page at a time, so a relinking of every chain reads each page once.
    template <class Visit>
    void ForEachPlace(int32_t count, Visit visit) const {
        for (std::size_t p = 0; p < pages_.size() && p * kPageSlots < static_cast<uint32_t>(count); ++p) {
            const Page& page = pages_[p];
            const auto first = static_cast<int32_t>(p * kPageSlots);
            const uint32_t slots = std::min<uint32_t>(kPageSlots, static_cast<uint32_t>(count - first));
            for (uint32_t s = 0; s < slots; ++s) {
                const uint32_t slot = page.Wide() ? page.WideSlots()[s] : page.NarrowSlots()[s];
                visit(first + static_cast<int32_t>(s), RecordPlace{page.floorBlock + (slot >> kUnitBits), slot & kUnitMask});
            }
        }
    }

    std::size_t PageCount() const { return pages_.size(); }
    std::size_t WidePages() const;
    bool PageTableFull() const { return pages_.size() == pages_.capacity(); }

    void release();

private:
    // Two words, so a page is found by scaling alone, and its width is a bit
    // of the word PlaceOf loads anyway: the slots' address, whose low bit
    // (free, as the allocation is aligned) is set once the page is wide.
    struct Page {
        uintptr_t slots;
        std::size_t floorBlock;  // no record of the page lies in an earlier block

        bool Wide() const { return (slots & 1) != 0; }
        uint16_t* NarrowSlots() const { return reinterpret_cast<uint16_t*>(slots); }
        uint32_t* WideSlots() const { return reinterpret_cast<uint32_t*>(slots - 1); }
        void* Memory() const { return Wide() ? static_cast<void*>(WideSlots()) : NarrowSlots(); }
    };
    static_assert(sizeof(Page) == 2 * sizeof(void*), "a page is found by a shift");

    static std::size_t PageOf(int32_t index) { return static_cast<uint32_t>(index) >> kPageBits; }
    static uint32_t SlotOf(int32_t index) { return static_cast<uint32_t>(index) & (kPageSlots - 1); }
    bool HasPage(int32_t index) const { return PageOf(index) < pages_.size(); }

    // Out of line (RecordDirectory.cpp): once in a page, or once for good.
    void AdoptPage(std::size_t floor);
    void Widen(Page& page, uint32_t filled);

    GrowingArray<Page> pages_;
    // Got by reserve, placed by the put that needs them.
    uint16_t* narrowSpare_ = nullptr;
    uint32_t* wideSpare_ = nullptr;
};
