// The entry's six accessors: values stored unchanged, text copied byte-exact.
#include "entry/EntryIds.h"
#include "entry/iBagEntry.h"
#include "support/TestSupport.h"

namespace {

// Creates one entry by class name, writes through the put accessors and reads back through the get
// ones, with nothing but the interface pointer to go by. Text crosses as string handles: the
// caller keeps the one it passes in, and a handle from get_Text is a fresh copy that the test must
// take over, by TakeBytes or a UniqueString. The base fixture is set up first and torn down last,
// so the entry's whole life lies between the two.
class BagEntry : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        com::CreateByName(entry_.put(), "cBagEntry", IID_iBagEntry);
        ASSERT_TRUE(entry_);
    }
    void TearDown() override {
        entry_.reset();
        LeakCheckedTest::TearDown();
    }
    com::InterfacePtr<iBagEntry> entry_;
};

TEST_F(BagEntry, FreshEntryIsAllZero) {
    EXPECT_EQ(entry_->get_Hash(), 0);
    EXPECT_EQ(entry_->get_Text(), nullptr);
    EXPECT_EQ(entry_->get_NextIndex(), 0);
}

TEST_F(BagEntry, IntegersAreStoredUnchanged) {
    for (const int32_t value : {0, -1, -2147483647 - 1, 2147483647, 53, -53}) {
        SCOPED_TRACE(value);
        entry_->put_Hash(value);
        entry_->put_NextIndex(value);
        EXPECT_EQ(entry_->get_Hash(), value);
        EXPECT_EQ(entry_->get_NextIndex(), value);
    }
}

TEST_F(BagEntry, TextIsByteExact) {
    // The s suffix keeps embedded and trailing zeros, so "a\0b\0"s has 4 bytes; 70000 is a length
    // that 16 bits cannot hold.
    const std::string cases[] = {"a"s, "\0"s, "a\0b\0"s, "\x80\xFF\x7F\x01"s, std::string(70000, '\xE9')};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        auto text = MakeString(bytes);
        entry_->put_Text(text.get());
        BSTR copy = entry_->get_Text();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text.get());
        EXPECT_EQ(com::ByteLength(copy), bytes.size());
        EXPECT_EQ(TakeBytes(copy), bytes);
    }
}

TEST_F(BagEntry, EmptyTextReadsAsNullHandle) {
    auto text = MakeString("something");
    entry_->put_Text(text.get());
    entry_->put_Text(nullptr);
    EXPECT_EQ(entry_->get_Text(), nullptr);
}

TEST_F(BagEntry, CopiesAreIndependentOfTheEntryAndOfEachOther) {
    auto text = MakeString("abc");
    entry_->put_Text(text.get());
    // The caller's string changes after the call; the entry's copy does not.
    reinterpret_cast<char*>(text.get())[0] = 'X';
    // Both copies are held at once, so differing addresses cannot come from one being freed and
    // reused.
    com::UniqueString first(entry_->get_Text());
    com::UniqueString second(entry_->get_Text());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first.bytes(), "abc");
    reinterpret_cast<char*>(first.get())[0] = 'Y';
    EXPECT_EQ(second.bytes(), "abc");

    auto later = MakeString("later");
    entry_->put_Text(later.get());
    EXPECT_EQ(second.bytes(), "abc");
    EXPECT_EQ(TakeBytes(entry_->get_Text()), "later");
}

TEST_F(BagEntry, TextThatCannotBeCopiedLeavesTheOldText) {
    auto text = MakeString("kept");
    entry_->put_Text(text.get());
    auto other = MakeString("other");
    {
        // The inner braces end the fault before the next read, which needs a copy of its own.
        com::ScopedFault fault(com::FaultMode::FailOne, 1);
        entry_->put_Text(other.get());
    }
    EXPECT_EQ(TakeBytes(entry_->get_Text()), "kept");

    com::ScopedFault fault(com::FaultMode::FailOne, 1);
    // A failed copy reads as null, just like an empty text.
    EXPECT_EQ(entry_->get_Text(), nullptr);
}

}  // namespace
