// The record layout's numbers, held against what the layout promises: the
// split of a record handle (located range, index handles, the reach of a
// unit and of a directory slot), the packed record header, and the compare
// that reads a text's last bytes in one load. Each expectation comes from a
// promise of the design, not from a constant's value, so a change of a
// constant that breaks one fails here with the promise named.
#include "core/RecordDirectory.h"
#include "core/RecordHandle.h"
#include "core/SameBytes.h"
#include "core/TextArena.h"
#include "core/TextWords.h"
#include "support/TestSupport.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
// The highest index a bag gives: indices are signed 32-bit, and the count stops one short.
constexpr int32_t kLastIndex = INT32_MAX - 1;

TEST(RecordHandle, HasFourBytesAndNamesNoRecordWithZero) {
    EXPECT_EQ(sizeof(RecordHandle), 4u) << "a handle is four bytes on either architecture";
    EXPECT_EQ(kNoRecord, 0u) << "a zeroed table of buckets is an empty one";
}

// Every place of the located range, at its corners, is named by a located
// handle that gives the place back, is not the empty handle and never looks
// like an index handle; so is every index a bag gives by an index handle.
TEST(RecordHandle, LocatedAndIndexHandlesNameTheirRangesApart) {
    // A record may begin at any unit of a regular block but its first word.
    const uint32_t lastUnit = static_cast<uint32_t>((TextArena::kLargestBlockBytes - kUnitBytes) / kUnitBytes);
    const RecordPlace places[] = {{0, 1}, {0, lastUnit}, {kLocatedBlocks - 1, 1}, {kLocatedBlocks - 1, lastUnit}};
    const int32_t indices[] = {0, 1, int32_t{1} << 24, kLastIndex};
    std::vector<RecordHandle> located;
    for (const RecordPlace& place : places) {
        SCOPED_TRACE(testing::Message() << "block " << place.block << " unit " << place.unit);
        const RecordHandle handle = LocatedHandle(place);
        EXPECT_NE(handle, kNoRecord) << "a located handle is never the end of a chain";
        EXPECT_TRUE(IsLocated(handle)) << "a located handle is told from an index handle";
        EXPECT_TRUE(PlaceOf(handle) == place) << "the handle gives back block " << PlaceOf(handle).block << " unit "
                                              << PlaceOf(handle).unit;
        located.push_back(handle);
    }
    for (const int32_t index : indices) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        const RecordHandle handle = IndexHandle(index);
        EXPECT_NE(handle, kNoRecord) << "an index handle is never the end of a chain";
        EXPECT_FALSE(IsLocated(handle)) << "an index handle is told from a located one";
        EXPECT_EQ(IndexOf(handle), index) << "the handle gives back its index";
        for (const RecordHandle other : located) EXPECT_NE(handle, other);
    }
}

TEST(RecordHandle, ReachesTheUnitsOfARegularBlockAndEightGiBOfThem) {
    // Every 4-aligned record start of the largest regular block has a unit.
    EXPECT_EQ(kUnitBytes % alignof(TextRecord), 0u) << "records begin at whole units";
    EXPECT_LE((TextArena::kLargestBlockBytes - kUnitBytes) / kUnitBytes, kUnitMask)
        << "a regular block of " << TextArena::kLargestBlockBytes << " bytes has records beyond the unit field";
    // Records of the first 8 GiB of regular blocks read their bytes in one
    // step, without the directory.
    EXPECT_GE(uint64_t{kLocatedBlocks} * TextArena::kLargestBlockBytes, 8 * kGiB)
        << kLocatedBlocks << " located blocks of " << TextArena::kLargestBlockBytes << " bytes";
}

TEST(RecordHandle, ADirectorySlotHoldsAPagesReach) {
    // A slot is a distance in blocks and a unit, in four bytes.
    EXPECT_LE(RecordDirectory::kDistanceBits + kUnitBits, 32u);
    // Each record of a page may bring one block of its own, and a refill
    // skips the few small kept blocks besides.
    EXPECT_GT(uint64_t{1} << RecordDirectory::kDistanceBits, uint64_t{RecordDirectory::kPageSlots} + 64)
        << "a page's records reach further than its slots can say";
}

// A record written by the arena reads back its length, index and bytes;
// short strings of small indices pack both in one word, the others keep
// them in words of their own, and a lookup of another length passes the
// record by.
TEST(TextRecord, PacksShortStringsOfLowIndicesAndKeepsEveryOtherWhole) {
    struct Case {
        std::size_t length;
        int32_t index;
        bool packed;
    };
    const Case cases[] = {
        {0, 0, true},
        {12, 0, true},
        {TextRecord::kLongForm - 1, 7, true},
        {TextRecord::kLongForm, 7, false},        // the length field holds no more
        {70000, 3, false},                        // a block of its own
        {12, (int32_t{1} << 24) - 1, true},       // the highest index the packed word holds beside a length
        {12, int32_t{1} << 24, false},
        {0, kLastIndex, false},
        {TextRecord::kLongForm - 1, kLastIndex, false},
    };
    TextArena arena;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes at index " << c.index);
        std::string text(c.length, '\0');
        for (std::size_t i = 0; i < c.length; ++i) text[i] = static_cast<char>('a' + (i * 7 + c.length) % 26);
        ASSERT_TRUE(arena.reserve(text.size(), c.index));
        const TextRecord& record = arena.At(arena.append(text, c.index));
        EXPECT_EQ(record.Packed(), c.packed);
        EXPECT_EQ(TextRecord::Packs(c.length, c.index), c.packed);
        EXPECT_EQ(record.Length(), c.length);
        EXPECT_EQ(record.Index(), c.index);
        EXPECT_TRUE(record.Text() == text) << "the record holds other bytes";
        EXPECT_EQ(record.BytesIfLength(c.length), record.Bytes());
        EXPECT_EQ(record.BytesIfLength(c.length + 1), nullptr);
        if (c.length > 0) {
            EXPECT_EQ(record.BytesIfLength(c.length - 1), nullptr);
        }
        EXPECT_EQ(record.BytesIfLength(TextRecord::kLongForm), c.length == TextRecord::kLongForm ? record.Bytes() : nullptr)
            << "a length that the packed word cannot hold is never taken for one it can";
    }
}

// Two texts of each length up to 11 that differ in one byte are told apart
// wherever it lies, the last one to three bytes included, and equal texts are
// equal: the last bytes come in one load that overlaps the word before.
TEST(SameLeadingBytes, FindsADifferenceAtEveryPositionOfEveryLength) {
    for (std::size_t size = 1; size <= 11; ++size) {
        const std::string text = std::string("0123456789ab").substr(0, size);
        EXPECT_EQ(SameLeadingBytes(text.data(), std::string(text).data(), size), size) << "length " << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = text;
            other[at] = static_cast<char>(other[at] ^ 0x40);
            const std::size_t same = SameLeadingBytes(text.data(), other.data(), size);
            EXPECT_LE(same, at) << "length " << size << ", differing at " << at;
            EXPECT_GE(same + 4, at + 1) << "length " << size << ", differing at " << at;
        }
    }
}

// A text of every length the word copy takes, and a few beyond, arrives
// whole and alone: the overlapping last moves write nothing past its end.
TEST(CopyText, CopiesEveryLengthExactlyAndNothingBeyond) {
    constexpr std::size_t kGuard = 16;
    for (std::size_t size = 0; size <= text_words::kCopiedInPairs + 9; ++size) {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 53);
        std::vector<unsigned char> buffer(size + 2 * kGuard, 0xEE);
        text_words::CopyText(buffer.data() + kGuard, text.data(), size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()) + kGuard, size), text) << "length " << size;
        for (std::size_t g = 0; g < kGuard; ++g) {
            EXPECT_EQ(buffer[g], 0xEE) << "length " << size << " wrote " << kGuard - g << " bytes before its start";
            EXPECT_EQ(buffer[kGuard + size + g], 0xEE) << "length " << size << " wrote byte " << g << " past its end";
        }
    }
}

}  // namespace
