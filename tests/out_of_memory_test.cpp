// Running out of memory: every call that cannot finish leaves the bag exactly
// as it was, usable, with nothing leaked.
#include "tests/support/BagInspector.h"
#include "tests/support/TestSupport.h"

namespace {

class OutOfMemory : public BagTest {
protected:
    void Fill(int count) {
        // The i-th string must get index i, so the bag has to be empty on entry. A failed ASSERT
        // leaves only Fill; the calling test goes on.
        for (int i = 0; i < count; ++i) ASSERT_EQ(bag_->Add(MakeString("k" + std::to_string(i)).address()), i);
    }

};

// Fails the 1st, 2nd, ... allocation of an Add in turn until it succeeds.
void ExpectAddIsAllOrNothing(iTermhoard* bag, std::string_view bytes, int32_t expectedIndex, com::FaultMode mode) {
    // Made before the fault is armed, like the snapshot and live count below, so that the fault
    // meets only the Add's own allocations.
    auto text = MakeString(bytes);
    for (uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        const BagInspector::Snapshot before = BagInspector(bag).Take();
        const int64_t live = com::CurrentAllocations().live;
        com::InjectFault(mode, nth);
        const int32_t index = bag->Add(text.address());
        const bool fired = com::FaultFired();
        com::ClearFault();
        // No fault fired means Add made fewer than nth allocations: if it needs three, passes 1 to
        // 3 must fail and pass 4 stores the string.
        if (!fired) {
            EXPECT_EQ(index, expectedIndex);
            break;
        }
        ASSERT_EQ(index, -1);
        EXPECT_TRUE(BagInspector(bag).Take() == before) << "bag changed by a failed Add";
        EXPECT_EQ(com::CurrentAllocations().live, live) << "failed Add leaked";
        EXPECT_VALID_LAYOUT(bag);
        ASSERT_LT(nth, 500u);
    }
    EXPECT_VALID_LAYOUT(bag);
}

TEST_F(OutOfMemory, AddThatGrowsTheTable) {
    for (const com::FaultMode mode : {com::FaultMode::FailOne, com::FaultMode::FailFrom}) {
        SCOPED_TRACE(mode == com::FaultMode::FailOne ? "fail one" : "fail from");
        // A fresh bag for each mode: the first pass leaves 99 strings in a table of 193, where
        // Fill's indices would not start at 0.
        bag_ = MakeBag();
        Fill(97);
        ASSERT_EQ(BagInspector(bag_.get()).TableSize(), 97);
        ExpectAddIsAllOrNothing(bag_.get(), "grows", 97, mode);
        EXPECT_EQ(BagInspector(bag_.get()).TableSize(), 193);
        for (int i = 0; i < 97; ++i) ASSERT_EQ(bag_->Find(MakeString("k" + std::to_string(i)).address()), i);
        EXPECT_EQ(bag_->Add(MakeString("next").address()), 98);
    }
}

TEST_F(OutOfMemory, AddOfANewStringWithoutGrowth) {
    Fill(10);
    // The s suffix keeps all seven bytes; a plain literal would end at the zero, as "new".
    ExpectAddIsAllOrNothing(bag_.get(), "new\0one"s, 10, com::FaultMode::FailOne);
}

TEST_F(OutOfMemory, AddOfAPresentStringAllocatesNothing) {
    // With 53 strings held, a new one would need a larger table, so the present string must be
    // found before growth is tried.
    Fill(53);
    auto present = MakeString("k52");
    auto first = MakeString("k0");
    com::InjectFault(com::FaultMode::FailFrom, 1);
    EXPECT_EQ(bag_->Add(present.address()), 52);
    EXPECT_EQ(bag_->Find(first.address()), 0);
    EXPECT_FALSE(com::FaultFired());
}

TEST_F(OutOfMemory, ItemWhoseCopyCannotBeMadeIsNull) {
    Fill(3);
    const int32_t index = 1;
    com::InjectFault(com::FaultMode::FailOne, 1);
    EXPECT_EQ(bag_->Item(&index), nullptr);
    com::ClearFault();
    EXPECT_EQ(TakeBytes(bag_->Item(&index)), "k1");
}

TEST_F(OutOfMemory, ClearWithoutMemoryStillEmptiesTheBag) {
    for (uint64_t nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        // Fill expects indices from 0, so each pass also checks that the previous Clear restarted
        // the numbering.
        Fill(10);
        com::InjectFault(nth % 2 ? com::FaultMode::FailFrom : com::FaultMode::FailOne, nth);
        bag_->Clear();
        com::ClearFault();
        EXPECT_EQ(bag_->Count(), 0);
        EXPECT_EQ(bag_->Find(MakeString("k3").address()), -1);
        EXPECT_VALID_LAYOUT(bag_.get());
    }
    // Past 53 strings, so the table must still be able to grow after those Clears.
    Fill(60);
    EXPECT_VALID_LAYOUT(bag_.get());
}

TEST_F(OutOfMemory, ATableTooLargeForTheAddressSpaceIsRefused) {
    // Simulates the top of the ladder: growth whose arrays cannot exist.
    Fill(53);
    auto text = MakeString("too many");
    com::InjectFault(com::FaultMode::FailFrom, 2);  // the first array is had, the second is not
    EXPECT_EQ(bag_->Add(text.address()), -1);
    com::ClearFault();
    EXPECT_EQ(bag_->Count(), 53);
    // The refused Add used up no index, and the same string now gets in.
    EXPECT_EQ(bag_->Add(text.address()), 53);
}

}  // namespace
