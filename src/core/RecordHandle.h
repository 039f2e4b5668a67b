// How a bag names one of its records in four bytes, on 32-bit and 64-bit
// processes alike: chain links and bucket heads hold a RecordHandle, the
// directory a slot relative to its page (RecordDirectory).
//
// A record's place is its block's number and its offset in that block in
// 4-byte units (records are 4-aligned and begin in the first 64 KiB of their
// block). A handle is one of:
//   0                  no record (the end of a chain, an empty bucket);
//   top bit clear      a located handle: block << kUnitBits | unit, for the
//                      records of blocks 0 .. kLocatedBlocks - 1, read with
//                      one lookup in the bag's small table of blocks;
//   top bit set        an index handle: the top bit and the record's index,
//                      for records in later blocks, read through the
//                      directory.
// Located handles reach the first 2^17 blocks, at most 8 GiB of records; no
// record's unit is 0 (each block's first word is its own), so no located
// handle is 0. Index handles reach every index a bag gives (0 .. 2^31 - 2),
// so neither the number of strings nor their total bytes ever runs out of
// handles: beyond the first 8 GiB a chain step costs one directory read more.
#pragma once

#include <cstddef>
#include <cstdint>

using RecordHandle = uint32_t;

constexpr RecordHandle kNoRecord = 0;
constexpr uint32_t kUnitBits = 14;
constexpr uint32_t kUnitMask = (1u << kUnitBits) - 1;
constexpr RecordHandle kIndexHandleBit = 0x80000000u;
constexpr std::size_t kLocatedBlocks = std::size_t{1} << (31 - kUnitBits);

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

inline RecordHandle IndexHandle(int32_t index) { return kIndexHandleBit | static_cast<uint32_t>(index); }
inline int32_t IndexOf(RecordHandle indexHandle) { return static_cast<int32_t>(indexHandle & ~kIndexHandleBit); }
