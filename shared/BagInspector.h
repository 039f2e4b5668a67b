// Reads a bag's layout so tests can check the invariants that its design
// comment states, count the records a lookup reads by walking the layout
// itself, and take a snapshot to compare before and after a call.
#pragma once

#include "core/cTermhoard.h"

#include <string>
#include <vector>

// Only named here: the layout check is built with gtest, among the tests'
// support (tests/support/BagLayoutCheck.cpp), so that programs without gtest
// can read a bag too.
namespace testing {
class AssertionResult;
}

class BagInspector {
public:
    explicit BagInspector(iTermhoard* bag) : bag_(static_cast<cTermhoard*>(bag)) {}

    int32_t TableSize() const { return bag_->TableSize; }
    int32_t ItemCount() const { return bag_->ItemCount; }
    std::size_t DirectoryPages() const { return bag_->Directory.PageCount(); }
    // The pages of four-byte slots; the others have two.
    std::size_t WideDirectoryPages() const { return bag_->Directory.WidePages(); }
    uint32_t BucketSlots() const { return bag_->Buckets.length(); }
    // Whether the bag moved to its keyed hash; it never moves back.
    bool Keyed() const { return bag_->Spread.Keyed(); }
    // What its walks on the unkeyed spread may still waste (WalkBudget).
    int32_t BudgetLeft() const { return bag_->Budget.Balance(); }
    // The index of the string that heads chain b, plus one; 0 for an empty chain.
    int32_t Bucket(uint32_t b) const {
        const RecordHandle head = bag_->Buckets.HeadOf(b);
        return head == kNoRecord ? 0 : bag_->RecordOf(head).Index() + 1;
    }
    // The index of the string after string i on its chain; -1 at the end.
    int32_t NextIndex(int32_t i) const;
    // The stored bytes of string i, through the directory.
    std::string_view Text(int32_t i) const { return bag_->TextAt(i); }
    // The bucket whose chain holds (or would hold) these bytes.
    uint32_t BucketOf(std::string_view bytes) const { return bag_->Buckets.BucketOf(bag_->Spread.Of(bytes)); }
    // How many strings chain b holds.
    int32_t ChainLength(uint32_t b) const;
    // How many records a lookup of bytes reads: none when the marks rule the
    // chain out, else the chain's records down to the equal one or its end.
    uint32_t ReadsToFind(std::string_view bytes) const;
    // The mean of ReadsToFind over every stored string.
    double MeanReadsPerHit() const;
    std::size_t TextBlocks() const { return bag_->Texts.BlockCount(); }
    bool BlockTableFull() const { return bag_->Texts.BlockTableFull(); }
    bool PageTableFull() const { return bag_->Directory.PageTableFull(); }
    // Records of the text blocks from count on take index handles, as those
    // beyond the first 8 GiB do; only on a bag that holds no text yet.
    void LocateOnlyFirstBlocks(std::size_t count) const { bag_->Texts.LocateOnlyFirstBlocks(count); }
    // How many chain handles of stored strings are index handles.
    int32_t IndexHandles() const;

    // Every invariant of the layout, with the first broken one named.
    testing::AssertionResult HasValidLayout() const;

    struct Snapshot {
        int32_t tableSize;
        bool keyed;
        std::vector<std::string> strings;  // by index
        std::vector<int32_t> buckets;      // as Bucket gives them
        std::vector<int32_t> nextIndices;  // of stored strings
        bool operator==(const Snapshot& other) const {
            return tableSize == other.tableSize && keyed == other.keyed && strings == other.strings &&
                   buckets == other.buckets && nextIndices == other.nextIndices;
        }
    };
    Snapshot Take() const;

private:
    testing::AssertionResult RecordsMatchTheDirectory() const;
    testing::AssertionResult ChainsHoldEveryString() const;
    // The handle that names string i on its chain, as the bag makes it.
    RecordHandle ExpectedHandle(int32_t i) const;

    cTermhoard* bag_;
};

// The same as a gtest predicate, naming the failing check (for tests, which
// have gtest).
#define EXPECT_VALID_LAYOUT(bag) EXPECT_TRUE(BagInspector(bag).HasValidLayout())
