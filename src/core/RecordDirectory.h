// Where each index's record lies, for Item and for index handles: pages of
// kPageSlots slots, one page allocated when the first index of its range
// arrives, so the directory grows with the count, never copies a slot, and
// finds index i with a shift and a mask. Pages stay when the bag is cleared.
//
// A slot is four bytes on either architecture: the record's block, counted
// from its page's floor block (the arena's FloorBlock when the page's first
// record arrived, which no later record of the page lies before), above its
// unit in that block. A page's records lie in the blocks the arena filled
// or put beside while its kPageSlots records arrived, one new block a record
// at most, and the few small blocks a refill skips, so the distance fits
// kDistanceBits with room to spare.
#pragma once

#include "abi/Allocation.h"
#include "core/GrowingArray.h"
#include "core/RecordHandle.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

class RecordDirectory {
public:
    static constexpr uint32_t kPageBits = 10;
    static constexpr uint32_t kPageSlots = 1u << kPageBits;
    static constexpr uint32_t kDistanceBits = 32 - kUnitBits;
    static_assert(kPageSlots + 64 < (1u << kDistanceBits), "a page's records always lie within its reach");

    RecordDirectory() = default;
    RecordDirectory(const RecordDirectory&) = delete;
    RecordDirectory& operator=(const RecordDirectory&) = delete;
    ~RecordDirectory() { release(); }

    // Makes sure put(index, ...) needs no memory; false when its page cannot
    // be had. index is at most one past the highest index put so far.
    bool reserve(int32_t index) { return HasPage(index) || ReservePage(index); }
    // Whether index's page is there already.
    bool HasPage(int32_t index) const { return PageOf(index) < pages_.size(); }
    // Gives back what reserve got and no put used.
    void unreserve() {
        com::FreeMemory(spare_);
        spare_ = nullptr;
        pages_.unreserve();
    }
    // Index's record lies at place, in a block at or after floor, as every
    // later record of its page will; reserve(index) must come first.
    void put(int32_t index, RecordPlace place, std::size_t floor) {
        const std::size_t p = PageOf(index);
        if (p == pages_.size()) AdoptSpare();
        Page& page = pages_[p];
        const uint32_t slot = SlotOf(index);
        if (slot == 0) page.floorBlock = floor;
        const std::size_t distance = place.block - page.floorBlock;
        assert(place.block >= page.floorBlock && distance < (std::size_t{1} << kDistanceBits));
        page.slots[slot] = static_cast<uint32_t>(distance << kUnitBits) | place.unit;
    }
    // Where index's record lies; index below the count of strings put.
    RecordPlace PlaceOf(int32_t index) const {
        const Page& page = pages_[PageOf(index)];
        const uint32_t slot = page.slots[SlotOf(index)];
        return {page.floorBlock + (slot >> kUnitBits), slot & kUnitMask};
    }

    std::size_t PageCount() const { return pages_.size(); }
    bool PageTableFull() const { return pages_.size() == pages_.capacity(); }

    void release() {
        unreserve();
        for (std::size_t p = 0; p < pages_.size(); ++p) com::FreeMemory(pages_[p].slots);
        pages_.release();
    }

private:
    struct Page {
        uint32_t* slots;
        std::size_t floorBlock;  // no record of the page lies in an earlier block
    };

    static std::size_t PageOf(int32_t index) { return static_cast<uint32_t>(index) >> kPageBits; }
    static uint32_t SlotOf(int32_t index) { return static_cast<uint32_t>(index) & (kPageSlots - 1); }

    // A page for the first index of its range, once in kPageSlots strings.
    [[gnu::noinline]] bool ReservePage(int32_t index) {
        assert(PageOf(index) == pages_.size() && spare_ == nullptr);
        (void)index;
        if (!pages_.reserve_one()) return false;
        spare_ = static_cast<uint32_t*>(com::AllocateMemory(kPageSlots * sizeof(uint32_t)));
        if (spare_ != nullptr) return true;
        pages_.unreserve();
        return false;
    }
    [[gnu::noinline]] void AdoptSpare() {
        pages_.push_back({spare_, 0});
        spare_ = nullptr;
    }

    GrowingArray<Page> pages_;
    uint32_t* spare_ = nullptr;  // got by reserve, placed by the put that needs it
};
