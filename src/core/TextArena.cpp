/*
 * Finds and supplies a block for a record that the current one cannot take, and empties or frees
 * the blocks. Blocks from base_ + longAfter_ on hold no records, only room kept by a rewind.
 * TargetFor looks there for NextPlacement, ReserveElsewhere and AppendElsewhere alike, so their
 * answers agree as long as nothing is appended in between. ReserveElsewhere gets the memory into
 * spare_, and AppendElsewhere enters it in the table of blocks.
 */
#include "core/TextArena.h"

TextArena::Target TextArena::TargetFor(std::size_t recordBytes) const {
    // base_ is one past the current block, and longAfter_ counts the long blocks put right after
    // it: with block 2 current and two long ones beside it, the search starts at 5.
    const std::size_t after = base_ + longAfter_;
    if (IsLong(recordBytes)) return {after, true};
    // A kept block that is too small is passed over and stays unused until the next rewind.
    for (std::size_t b = after; b < blocks_.size(); ++b) {
        if (blocks_[b].capacity - kUnitBytes >= recordBytes) return {b, false};
    }
    return {blocks_.size(), true};
}

bool TextArena::FindLocated(RecordHandle located, RecordPlace& place) const {
    if constexpr (!kAddressHandles) {
        place = PlaceOf(located);
        return place.block < blocks_.size() && place.unit * kUnitBytes < blocks_[place.block].capacity;
    }
    const uintptr_t address = AddressOf(located);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const auto start = reinterpret_cast<uintptr_t>(blocks_[b].bytes);
        // Strictly above start, since no record begins at a block's first word.
        if (address > start && address - start < blocks_[b].capacity) {
            place = {b, static_cast<uint32_t>((address - start) / kUnitBytes)};
            return true;
        }
    }
    return false;
}

TextArena::Placement TextArena::NextPlacement(std::size_t length, int32_t index) const {
    if (Fits(length, index)) return {CurrentBlock(), CurrentBlock()};
    const std::size_t recordBytes = RecordBytes(length, index);
    const Target target = TargetFor(recordBytes);
    // A long record leaves the current block where it is; any other moves it.
    return {target.block, IsLong(recordBytes) ? FloorBlock() : target.block};
}

bool TextArena::ReserveElsewhere(std::size_t length, int32_t index) {
    const std::size_t recordBytes = RecordBytes(length, index);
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

void TextArena::unreserve() {
    com::FreeMemory(spare_);
    spare_ = nullptr;
    blocks_.unreserve();
}

void TextArena::MakeCurrent(std::size_t block) {
    base_ = block + 1;
    longAfter_ = 0;
    currentBytes_ = blocks_[block].bytes;
    used_ = kUnitBytes;
    room_ = blocks_[block].capacity - kUnitBytes;
}

RecordPlace TextArena::AppendElsewhere(std::string_view text, int32_t index) {
    const std::size_t recordBytes = RecordBytes(text.size(), index);
    const Target target = TargetFor(recordBytes);
    if (target.fresh) {
        assert(spare_ != nullptr && spareCapacity_ >= kUnitBytes + recordBytes && "append needs its reserve");
        // This shifts only blocks that hold no records, so places already given out stay right.
        blocks_.insert(target.block, {spare_, spareCapacity_});
        spare_ = nullptr;
    }
    if (IsLong(recordBytes)) {
        // Beside the current block, which goes on taking the short ones.
        ++longAfter_;
        unsigned char* block = blocks_[target.block].bytes;
        Write(block + kUnitBytes, text, index);
        SetEnd(block, kUnitBytes + recordBytes);
        return {target.block, 1};
    }
    // Refilling a kept block leaves the size of the next new one as it is.
    if (target.fresh && nextBlockBytes_ < kLargestBlockBytes) nextBlockBytes_ *= 2;
    MakeCurrent(target.block);
    // The target was chosen or allocated with room for this record behind its first word, so it
    // fits now.
    return append(text, index);
}

void TextArena::rewind() {
    unreserve();
    blocks_.retain([](const TextBlock& block) {
        if (IsRegular(block)) {
            SetEnd(block.bytes, kUnitBytes);
            return true;
        }
        com::FreeMemory(block.bytes);
        return false;
    });
    // The next search starts at the first kept block; nextBlockBytes_ keeps its growth, which only
    // release undoes.
    base_ = 0;
    longAfter_ = 0;
    currentBytes_ = nullptr;
    used_ = 0;
    room_ = 0;
}

void TextArena::release() {
    unreserve();
    for (std::size_t b = 0; b < blocks_.size(); ++b) com::FreeMemory(blocks_[b].bytes);
    blocks_.release();
    base_ = 0;
    longAfter_ = 0;
    currentBytes_ = nullptr;
    used_ = 0;
    room_ = 0;
    nextBlockBytes_ = kFirstBlockBytes;
}
