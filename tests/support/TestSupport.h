// Helpers shared by the unit tests: string handles from byte literals,
// reference counts reported at the caller's line, a fixture that proves every
// allocation made during a test was freed, and bag construction.
#pragma once

#include "abi/Allocation.h"
#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/ScopedFault.h"
#include "abi/StringHandle.h"
#include "support/WatchedAllocations.h"
#include "termhoard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_literals;

// A handle holding exactly these bytes (null for the empty string).
inline com::UniqueString MakeString(std::string_view bytes) {
    com::UniqueString text;
    EXPECT_TRUE(com::CopyBytes(bytes, *text.put()));
    return text;
}

// Takes over a handle a slot returned and gives back its bytes.
inline std::string TakeBytes(BSTR handed_out) {
    com::UniqueString owned(handed_out);
    return std::string(owned.bytes());
}

inline ULONG RefCountOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

#define EXPECT_REF(object, expected) \
    EXPECT_EQ(RefCountOf(reinterpret_cast<IUnknown*>(object)), ULONG{expected}) << "count of " #object

inline com::InterfacePtr<iTermhoard> MakeBag() {
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
    return bag;
}

// Every test in this fixture must leave behind exactly the allocations that
// were live when it began (faults are armed only by a scoped com::ScopedFault).
class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart_ = com::CurrentAllocations().live; }
    void TearDown() override {
        EXPECT_EQ(com::CurrentAllocations().live, liveAtStart_) << "allocations left behind";
    }

    static int64_t Live() { return com::CurrentAllocations().live; }

private:
    int64_t liveAtStart_ = 0;
};

// A leak-checked test with one fresh bag in bag_, released before the check.
class BagTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        bag_ = MakeBag();
        ASSERT_TRUE(bag_);
    }
    void TearDown() override {
        bag_.reset();
        LeakCheckedTest::TearDown();
    }

    com::InterfacePtr<iTermhoard> bag_;
};
