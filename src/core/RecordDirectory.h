// Where each index's record lies, for Item and for index handles: pages of
// kPageSlots slots, one page allocated when the first index of its range
// arrives, so the directory grows with the count, never copies a slot, and
// finds index i with a shift and a mask. Pages stay when the bag is cleared.
//
// A slot is four bytes on either architecture: the record's block, counted
// from the block of its page's first record, above its unit in that block.
// A page's records lie in consecutive blocks but for the few small blocks
// a refill skips, so the distance fits its kDistanceBits with room to spare.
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

    RecordDirectory() = default;
    RecordDirectory(const RecordDirectory&) = delete;
    RecordDirectory& operator=(const RecordDirectory&) = delete;
    ~RecordDirectory() { release(); }

    // Makes sure put(index, ...) needs no memory; false when its page cannot
    // be had. index is at most one past the highest index put so far.
    bool reserve(int32_t index) {
        const std::size_t page = PageOf(index);
        if (page < pages_.size()) return true;
        assert(page == pages_.size() && spare_ == nullptr);
        if (!pages_.reserve_one()) return false;
        spare_ = static_cast<uint32_t*>(com::AllocateMemory(kPageSlots * sizeof(uint32_t)));
        if (spare_ != nullptr) return true;
        pages_.unreserve();
        return false;
    }
    // Gives back what reserve got and no put used.
    void unreserve() {
        com::FreeMemory(spare_);
        spare_ = nullptr;
        pages_.unreserve();
    }
    // Index's record lies at place; reserve(index) must come first.
    void put(int32_t index, RecordPlace place) {
        const std::size_t p = PageOf(index);
        if (p == pages_.size()) {
            pages_.push_back({spare_, place.block});
            spare_ = nullptr;
        }
        Page& page = pages_[p];
        const uint32_t slot = SlotOf(index);
        if (slot == 0) page.firstBlock = place.block;
        const std::size_t distance = place.block - page.firstBlock;
        assert(place.block >= page.firstBlock && distance < (std::size_t{1} << kDistanceBits));
        page.slots[slot] = static_cast<uint32_t>(distance << kUnitBits) | place.unit;
    }
    // Where index's record lies; index below the count of strings put.
    RecordPlace PlaceOf(int32_t index) const {
        const Page& page = pages_[PageOf(index)];
        const uint32_t slot = page.slots[SlotOf(index)];
        return {page.firstBlock + (slot >> kUnitBits), slot & kUnitMask};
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
        std::size_t firstBlock;  // the block of the record of the page's first index
    };

    static std::size_t PageOf(int32_t index) { return static_cast<uint32_t>(index) >> kPageBits; }
    static uint32_t SlotOf(int32_t index) { return static_cast<uint32_t>(index) & (kPageSlots - 1); }

    GrowingArray<Page> pages_;
    uint32_t* spare_ = nullptr;  // got by reserve, placed by the put that needs it
};
