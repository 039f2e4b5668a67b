// The bytes face iTermhoard2: the same object and slot table as iTermhoard,
// strings passed as an address and a length, and read back in place.
#include "shared/BagInspector.h"
#include "support/TestSupport.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// Runs the calls that take an address and a length on the same bag as the calls that take string
// handles. The fixture keeps two pointers to one object, bag_ and bytes_, and its helpers turn
// string views into address and length; tests that need odd arguments call bytes_ directly.
// Covered are identity and reference counts, strings added through one face and found through the
// other, refused arguments, and the address ItemBytes lends, which must stay the same as the bag
// grows. The two fillers below go into out variables before a call, to tell "wrote null and 0"
// from "wrote nothing".
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);
constexpr int32_t kUntouchedLength = 0x5A5A;

// Holds a second reference to the base fixture's bag, so a test starts with a count of 2. If the
// query in SetUp fails, its fatal assertion keeps the test body from running.
class BytesFace : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        ASSERT_EQ(bag_->QueryInterface(IID_iTermhoard2, bytes_.put_void()), S_OK);
    }
    void TearDown() override {
        // Released before the base tears down. As a member, bytes_ would otherwise keep its
        // reference until the fixture is destroyed, which comes after TearDown.
        bytes_.reset();
        BagTest::TearDown();
    }

    // The view carries its length, so zeros inside a string are passed on. A plain literal stops
    // at its first zero; keys with zeros need the s suffix.
    int32_t AddBytes(std::string_view text) { return bytes_->AddBytes(text.data(), int32_t(text.size())); }
    int32_t FindBytes(std::string_view text) { return bytes_->FindBytes(text.data(), int32_t(text.size())); }
    int32_t ContainsBytes(std::string_view text) { return bytes_->ContainsBytes(text.data(), int32_t(text.size())); }
    // The string at index as ItemBytes lends it; its result must be -1.
    std::string_view ItemBytes(int32_t index) {
        const void* bytes = kUntouched;
        int32_t length = kUntouchedLength;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. A null address therefore has to be caught below, where "(none)" makes the
        // caller's comparison fail.
        EXPECT_EQ(bytes_->ItemBytes(index, &bytes, &length), -1) << "index " << index;
        if (bytes == nullptr || length < 0) return "(none)";
        // A view of the bag's own memory, not a copy.
        return {static_cast<const char*>(bytes), size_t(length)};
    }

    com::InterfacePtr<iTermhoard2> bytes_;
};

TEST_F(BytesFace, EveryIdOfTheBagAnswersOnePointerForBothFaces) {
    EXPECT_EQ(static_cast<void*>(bytes_.get()), static_cast<void*>(bag_.get()));
    // One reference from bag_ and one from bytes_. The factory and unknown pointers below bring
    // the count to 4, and the two made in each round of the loop to 6; they are released at the
    // end of the round, hence 4 again after the loop.
    EXPECT_REF(bag_.get(), 2);
    com::InterfacePtr<IClassFactory> factory;
    com::InterfacePtr<IUnknown> unknown;
    ASSERT_EQ(bag_->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    ASSERT_EQ(bag_->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
    IUnknown* const askers[] = {bytes_.get(), factory.get(), unknown.get()};
    for (IUnknown* asker : askers) {
        com::InterfacePtr<iTermhoard2> viaBytes;
        com::InterfacePtr<iTermhoard> viaHandles;
        ASSERT_EQ(asker->QueryInterface(IID_iTermhoard2, viaBytes.put_void()), S_OK);
        ASSERT_EQ(asker->QueryInterface(IID_iTermhoard, viaHandles.put_void()), S_OK);
        EXPECT_EQ(static_cast<void*>(viaBytes.get()), static_cast<void*>(bag_.get()));
        EXPECT_EQ(static_cast<void*>(viaHandles.get()), static_cast<void*>(bag_.get()));
        EXPECT_REF(bag_.get(), 6);
    }
    EXPECT_REF(bag_.get(), 4);
}

TEST_F(BytesFace, BagsMadeForTheBytesIdAreFullBags) {
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag_->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    com::InterfacePtr<iTermhoard2> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_iTermhoard2, made.put_void()), S_OK);
    com::InterfacePtr<iTermhoard2> named;
    com::CreateByName(named.put(), "cTermhoard", IID_iTermhoard2);
    // Each new bag answers 0 for "x" and counts one string, so neither shares its contents with
    // the other, and bag_ stays empty.
    for (iTermhoard2* bag : {made.get(), named.get()}) {
        ASSERT_NE(bag, nullptr);
        EXPECT_REF(bag, 1);
        EXPECT_EQ(BagInspector(bag).TableSize(), 53);
        EXPECT_EQ(bag->AddBytes("x", 1), 0);
        EXPECT_EQ(bag->Count(), 1);
    }
    EXPECT_EQ(bag_->Count(), 0);
}

TEST_F(BytesFace, BothFacesShareOneBag) {
    const std::string keys[] = {"plain", ""s, "\0"s, "a\0b"s, "\x80\xFF\x01"s, std::string(300, 'q')};
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE("key " + std::to_string(i));
        const std::string& key = keys[i];
        // The face that adds first alternates: "plain" goes in by bytes and is then met by handle,
        // the empty string after it the other way round. The keys are distinct, so key i gets
        // index i.
        const bool byBytes = i % 2 == 0;
        const int32_t index = int32_t(i);
        EXPECT_EQ(byBytes ? AddBytes(key) : bag_->Add(MakeString(key).address()), index);
        // Again, through the other face: present already.
        EXPECT_EQ(byBytes ? bag_->Add(MakeString(key).address()) : AddBytes(key), index);
        EXPECT_EQ(bag_->Find(MakeString(key).address()), index);
        EXPECT_EQ(FindBytes(key), index);
        EXPECT_EQ(ContainsBytes(key), -1);
        EXPECT_EQ(TakeBytes(bag_->Item(&index)), key);
        EXPECT_EQ(ItemBytes(index), key);
    }
    EXPECT_EQ(bag_->Count(), int32_t(std::size(keys)));
    EXPECT_VALID_LAYOUT(bag_.get());
}

TEST_F(BytesFace, OnlyLengthBytesAreTheString) {
    // The same address with different lengths names different strings: 3 is "abc", 4 is "abcd".
    // Neither the bytes after the length nor the literal's closing zero count.
    const char text[] = "abcdef";
    EXPECT_EQ(bytes_->AddBytes(text, 3), 0);
    EXPECT_EQ(bytes_->FindBytes(text, 6), -1);
    EXPECT_EQ(bytes_->FindBytes(text, 2), -1);
    EXPECT_EQ(bytes_->ContainsBytes(text, 4), 0);
    EXPECT_EQ(FindBytes("abc"), 0);
    EXPECT_EQ(bytes_->AddBytes(text, 6), 1);
    EXPECT_EQ(ItemBytes(0), "abc");
    EXPECT_EQ(ItemBytes(1), "abcdef");
}

struct BytesArgument {
    const char* name;
    const void* bytes;
    int32_t length;
};

TEST_F(BytesFace, ANegativeLengthOrNoBytesForALengthIsRefusedAndChangesNothing) {
    const char text[] = "abc";
    const BytesArgument refused[] = {
        {"null bytes, length 1", nullptr, 1},
        {"null bytes, largest length", nullptr, INT32_MAX},
        {"length -1", text, -1},
        {"null bytes, length -1", nullptr, -1},
        {"smallest length", text, INT32_MIN},
    };
    // With the empty string present at 1, a null address wrongly taken for an empty string would
    // answer 1 and not -1.
    ASSERT_EQ(AddBytes("abc"), 0);
    ASSERT_EQ(AddBytes(""), 1);
    const BagInspector::Snapshot before = BagInspector(bag_.get()).Take();
    const int64_t live = Live();
    for (const BytesArgument& argument : refused) {
        SCOPED_TRACE(argument.name);
        EXPECT_EQ(bytes_->AddBytes(argument.bytes, argument.length), -1);
        EXPECT_EQ(bytes_->FindBytes(argument.bytes, argument.length), -1);
        // A refusal is 0 here and not -1, because -1 is this call's answer for a string that is
        // present.
        EXPECT_EQ(bytes_->ContainsBytes(argument.bytes, argument.length), 0);
        EXPECT_EQ(BagInspector(bag_.get()).Take(), before);
        EXPECT_EQ(Live(), live);
    }
}

TEST_F(BytesFace, LengthZeroIsTheEmptyStringWhateverTheAddress) {
    const char text[] = "abc";
    // Never read, so not even a valid address is needed.
    const void* const addresses[] = {nullptr, text, reinterpret_cast<const void*>(1), kUntouched};
    // Before the empty string is added, length 0 is an ordinary miss: -1 from FindBytes and 0 from
    // ContainsBytes, even with a null address.
    EXPECT_EQ(bytes_->FindBytes(text, 0), -1);
    EXPECT_EQ(bytes_->ContainsBytes(nullptr, 0), 0);
    ASSERT_EQ(AddBytes("x"), 0);
    for (const void* address : addresses) {
        SCOPED_TRACE(address);
        // The first address adds the string after "x", at 1; the other three meet it there, and
        // the count ends at 2.
        EXPECT_EQ(bytes_->AddBytes(address, 0), 1);
        EXPECT_EQ(bytes_->FindBytes(address, 0), 1);
        EXPECT_EQ(bytes_->ContainsBytes(address, 0), -1);
    }
    EXPECT_EQ(bag_->Find(MakeString("").address()), 1) << "the null handle is the same string";
    EXPECT_EQ(bag_->Count(), 2);
}

TEST_F(BytesFace, ItemBytesOutsideTheBagAnswersNullAndZero) {
    ASSERT_EQ(AddBytes("a"), 0);
    ASSERT_EQ(AddBytes("b"), 1);
    for (int32_t index : {-1, 2, 3, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        // Set afresh for each index, so that the null and the 0 must come from this very call.
        // With two strings, 2 is the first index past the end.
        const void* bytes = kUntouched;
        int32_t length = kUntouchedLength;
        EXPECT_EQ(bytes_->ItemBytes(index, &bytes, &length), 0);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(length, 0);
    }
    // Index 0 held "a" until now; after Clear it is outside the bag like the others.
    bag_->Clear();
    const void* bytes = kUntouched;
    int32_t length = kUntouchedLength;
    EXPECT_EQ(bytes_->ItemBytes(0, &bytes, &length), 0) << "after Clear";
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(BytesFace, ItemBytesWithoutAnOutAddressWritesNothing) {
    ASSERT_EQ(AddBytes("abc"), 0);
    // One index inside the bag and two outside. A missing out address comes before the range: for
    // 1 and -1 the address that was given is left as it is, where a call with both addresses would
    // set null and 0.
    for (int32_t index : {0, 1, -1}) {
        SCOPED_TRACE(index);
        const void* bytes = kUntouched;
        int32_t length = kUntouchedLength;
        EXPECT_EQ(bytes_->ItemBytes(index, nullptr, &length), 0);
        EXPECT_EQ(length, kUntouchedLength);
        EXPECT_EQ(bytes_->ItemBytes(index, &bytes, nullptr), 0);
        EXPECT_EQ(bytes, kUntouched);
        EXPECT_EQ(bytes_->ItemBytes(index, nullptr, nullptr), 0);
    }
}

TEST_F(BytesFace, TheEmptyStringIsLentAtARealAddress) {
    ASSERT_EQ(AddBytes(""), 0);
    // Starts as null, unlike the filler elsewhere, so the check below passes only if the call
    // stored an address. Item answers null for the empty string and for an index outside the bag
    // alike; here the result of -1 tells them apart.
    const void* bytes = nullptr;
    int32_t length = kUntouchedLength;
    EXPECT_EQ(bytes_->ItemBytes(0, &bytes, &length), -1);
    EXPECT_NE(bytes, nullptr) << "a client may make a slice of it";
    EXPECT_EQ(length, 0);
}

TEST_F(BytesFace, LentBytesStayPutAsTheBagGrows) {
    constexpr int kStrings = 20000;  // past several rungs of the ladder and many blocks of text
    std::vector<std::string_view> lent;
    for (int i = 0; i < kStrings; ++i) {
        // The tail of 0 to 39 bytes varies the lengths: key 39 has 6 + 39 = 45 bytes, key 40 only
        // 6.
        const std::string key = "key " + std::to_string(i) + std::string(size_t(i % 40), '\xAB');
        ASSERT_EQ(AddBytes(key), i);
        lent.push_back(ItemBytes(i));
        ASSERT_EQ(lent.back(), key);
    }
    // The bound is 40000 / 3 = 13333, far above the 53 of a new bag, so the table did grow while
    // the views were held.
    ASSERT_GT(BagInspector(bag_.get()).TableSize(), 2 * kStrings / 3);
    for (int i = 0; i < kStrings; ++i) {
        const std::string_view now = ItemBytes(i);
        // Compared as void pointers, so that a failure prints addresses and does not read the lent
        // bytes as a zero-terminated string.
        ASSERT_EQ(static_cast<const void*>(now.data()), static_cast<const void*>(lent[size_t(i)].data())) << i;
        // Here the argument itself points into the bag's text, which a lookup must accept like any
        // other address.
        ASSERT_EQ(FindBytes(lent[size_t(i)]), i) << "lent bytes passed back in";
    }
    EXPECT_VALID_LAYOUT(bag_.get());
}

}  // namespace
