// How a bag names one of its records in four bytes, on 32-bit and 64-bit
// processes alike: chain links and bucket heads hold a RecordHandle, the
// directory a slot of the same split relative to its page
// (RecordDirectory). Every constant of the split is here; the arena's block
// sizes and the directory's slots derive theirs from these.
//
// A record's place is its block's number and its offset in that block in
// units of kUnitBytes (records are 4-aligned, and a regular block is no
// larger than a unit number reaches). A handle is one of:
//   0                  no record (the end of a chain, an empty bucket);
//   top bit clear      a located handle, for the records of blocks
//                      0 .. kLocatedBlocks - 1: block << kUnitBits | unit,
//                      read with one lookup in the bag's small table of
//                      blocks; in a 32-bit process instead the record's
//                      address in units, which a chain step reads with no
//                      lookup at all (every address fits in 30 bits there);
//   top bit set        an index handle: the top bit and the record's index,
//                      for records in later blocks, read through the
//                      directory.
// Located handles reach the first kLocatedBlocks (2^17) blocks, which is 8
// GiB of regular blocks, more where long strings have blocks of their own
// among them; no record's unit is 0 (each block's first word is its own), so
// no located handle is 0. Index handles reach every index a bag gives
// (0 .. 2^31 - 2), so neither the number of strings nor their total bytes
// ever runs out of handles: beyond the located blocks a chain step costs
// one directory read more.
#pragma once

#include <cstddef>
#include <cstdint>

using RecordHandle = uint32_t;

constexpr RecordHandle kNoRecord = 0;
constexpr std::size_t kUnitBytes = 4;
constexpr uint32_t kUnitBits = 14;
constexpr uint32_t kUnitMask = (1u << kUnitBits) - 1;
constexpr RecordHandle kIndexHandleBit = 0x80000000u;
// The block numbers a located handle has room for below the index bit.
constexpr uint32_t kBlockBits = 31 - kUnitBits;
constexpr std::size_t kLocatedBlocks = std::size_t{1} << kBlockBits;

static_assert((((kLocatedBlocks - 1) << kUnitBits) | kUnitMask) < kIndexHandleBit,
              "a located handle never has the top bit of an index handle");

struct RecordPlace {
    std::size_t block;
    uint32_t unit;  // 1 .. kUnitMask

    bool operator==(const RecordPlace& other) const { return block == other.block && unit == other.unit; }
};

inline bool IsLocated(RecordHandle handle) { return (handle & kIndexHandleBit) == 0; }

inline RecordHandle LocatedHandle(RecordPlace place) {
    return static_cast<RecordHandle>(place.block << kUnitBits) | place.unit;
}
inline RecordPlace PlaceOf(RecordHandle located) { return {located >> kUnitBits, located & kUnitMask}; }

// Whether located handles hold addresses: where an address in units leaves
// the top bit clear, which is every 32-bit process. The block and unit form
// above is then that of the directory's slots alone.
constexpr bool kAddressHandles = sizeof(void*) == 4;
inline RecordHandle AddressHandle(uintptr_t address) { return static_cast<RecordHandle>(address / kUnitBytes); }
inline uintptr_t AddressOf(RecordHandle located) { return uintptr_t{located} * kUnitBytes; }

inline RecordHandle IndexHandle(int32_t index) { return kIndexHandleBit | static_cast<uint32_t>(index); }
inline int32_t IndexOf(RecordHandle indexHandle) { return static_cast<int32_t>(indexHandle & ~kIndexHandleBit); }
