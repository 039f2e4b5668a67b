/*
 * Does the directory's memory work: reserve allocates, so the put that follows, which calls
 * AdoptPage and Widen, has no allocation left to fail. What reserve got waits in narrowSpare_ and
 * wideSpare_ until put hands it to a page or unreserve frees it.
 */
#include "core/RecordDirectory.h"

bool RecordDirectory::reserve(int32_t index, std::size_t block, std::size_t floor) {
    const bool fresh = !HasPage(index);
    assert(!fresh || PageOf(index) == pages_.size());
    if (fresh && narrowSpare_ == nullptr) {
        if (!pages_.reserve_one()) return false;
        narrowSpare_ = static_cast<uint16_t*>(com::AllocateMemory(kPageSlots * sizeof(uint16_t)));
        if (narrowSpare_ == nullptr) {
            pages_.unreserve();
            return false;
        }
    }
    // The page's floor, once put has set it for this record.
    const Page* page = fresh ? nullptr : &pages_[PageOf(index)];
    // At slot 0 put sets the floor anew, so the one a page still holds from before a clear must
    // not count here.
    const std::size_t pageFloor = fresh || SlotOf(index) == 0 ? floor : page->floorBlock;
    // The reach is 4 blocks: with floor 5, block 8 still fits a narrow slot, block 9 needs a wide
    // page.
    const bool widens = (page == nullptr || !page->Wide()) && block - pageFloor >= kNarrowReach;
    if (!widens || wideSpare_ != nullptr) return true;
    wideSpare_ = static_cast<uint32_t*>(com::AllocateMemory(kPageSlots * sizeof(uint32_t)));
    if (wideSpare_ != nullptr) return true;
    unreserve();
    return false;
}

void RecordDirectory::AdoptPage(std::size_t floor) {
    pages_.push_back({reinterpret_cast<uintptr_t>(narrowSpare_), floor});
    narrowSpare_ = nullptr;
}

void RecordDirectory::Widen(Page& page, uint32_t filled) {
    assert(wideSpare_ != nullptr && "a page widens only after reserve");
    const uint16_t* narrow = page.NarrowSlots();
    // A slot reads the same at either width: distance 3 with unit 5 is 49157 in both. put writes
    // slot number filled afterwards.
    for (uint32_t slot = 0; slot < filled; ++slot) wideSpare_[slot] = narrow[slot];
    com::FreeMemory(page.NarrowSlots());
    page.slots = reinterpret_cast<uintptr_t>(wideSpare_) | 1;
    wideSpare_ = nullptr;
}

std::size_t RecordDirectory::WidePages() const {
    std::size_t wide = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) wide += pages_[p].Wide() ? 1 : 0;
    return wide;
}

void RecordDirectory::release() {
    unreserve();
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        com::FreeMemory(pages_[p].Memory());
    }
    pages_.release();
}
