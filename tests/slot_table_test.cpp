// Every slot called by its index in the raw slot table, with the standard
// calling convention, the way a C client calls it.
#include "entry/EntryIds.h"
#include "entry/iBagEntry.h"
#include "support/TestSupport.h"

namespace {

// The slot at index in the table that object points at.
template <class Function>
Function SlotOf(void* object, int index) {
    // The object's first word is the address of its slot table, so one read gives the table and a
    // second gives the slot. The index isn't checked, and the cast takes whatever signature the
    // caller names: a type that doesn't match the slot would pass arguments wrongly.
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Function>(table[index]);
}

using QueryInterfaceSlot = HRESULT(STDMETHODCALLTYPE*)(void*, const GUID*, void**);
using CountSlot = ULONG(STDMETHODCALLTYPE*)(void*);
using StringRefSlot = int32_t(STDMETHODCALLTYPE*)(void*, const BSTR*);
using VoidSlot = void(STDMETHODCALLTYPE*)(void*);
using IntSlot = int32_t(STDMETHODCALLTYPE*)(void*);
using ItemSlot = BSTR(STDMETHODCALLTYPE*)(void*, const int32_t*);
using PutIntSlot = void(STDMETHODCALLTYPE*)(void*, int32_t);
using GetTextSlot = BSTR(STDMETHODCALLTYPE*)(void*);
using PutTextSlot = void(STDMETHODCALLTYPE*)(void*, BSTR);
using CreateInstanceSlot = HRESULT(STDMETHODCALLTYPE*)(void*, void*, const GUID*, void**);
using LockServerSlot = HRESULT(STDMETHODCALLTYPE*)(void*, BOOL);
using BytesSlot = int32_t(STDMETHODCALLTYPE*)(void*, const void*, int32_t);
using ItemBytesSlot = int32_t(STDMETHODCALLTYPE*)(void*, int32_t, const void**, int32_t*);
using BatchSlot = int32_t(STDMETHODCALLTYPE*)(void*, const void*, const int32_t*, int32_t, int32_t*);

// Strings and references handed out by raw slots have no owner here, so each must be given back by
// hand; one forgotten leaves an allocation live and fails the fixture's check at teardown.
class SlotTable : public LeakCheckedTest {};

TEST_F(SlotTable, BagSlotsInOrder) {
    // Taken out of its smart pointer because the Release slot itself is to bring the count to 0 at
    // the end of this test.
    void* bag = MakeBag().release();
    ASSERT_NE(bag, nullptr);
    // Three bytes: the s suffix keeps what follows the NUL, so a slot that stopped at the NUL
    // would give back only "a".
    auto text = MakeString("a\0\xFF"s);
    auto absent = MakeString("zz");

    // The count goes from 1 to 2; the two releases that close the test match these two references.
    EXPECT_EQ(SlotOf<CountSlot>(bag, 1)(bag), 2u);
    EXPECT_EQ(SlotOf<StringRefSlot>(bag, 3)(bag, text.address()), 0);       // Add
    // Contains answers -1 for a stored string and 0 for an absent one, while Find below answers an
    // index, so there 0 is a hit and -1 a miss.
    EXPECT_EQ(SlotOf<StringRefSlot>(bag, 5)(bag, text.address()), -1);      // Contains
    EXPECT_EQ(SlotOf<StringRefSlot>(bag, 5)(bag, absent.address()), 0);
    EXPECT_EQ(SlotOf<IntSlot>(bag, 6)(bag), 1);                               // Count
    EXPECT_EQ(SlotOf<StringRefSlot>(bag, 7)(bag, text.address()), 0);       // Find
    EXPECT_EQ(SlotOf<StringRefSlot>(bag, 7)(bag, absent.address()), -1);
    const int32_t index = 0;
    // The index goes in by address, and the returned string is the caller's to free, which
    // TakeBytes does.
    EXPECT_EQ(TakeBytes(SlotOf<ItemSlot>(bag, 8)(bag, &index)), "a\0\xFF"s);  // Item
    SlotOf<VoidSlot>(bag, 4)(bag);                                            // Clear
    EXPECT_EQ(SlotOf<IntSlot>(bag, 6)(bag), 0);

    void* factory = nullptr;
    // The factory face shares the bag's count, which this call raises to 3. That is why its
    // release below answers 2, and the bag's own two then 1 and 0.
    ASSERT_EQ(SlotOf<QueryInterfaceSlot>(bag, 0)(bag, &IID_IClassFactory, &factory), S_OK);
    EXPECT_EQ(SlotOf<LockServerSlot>(factory, 4)(factory, 1), S_OK);
    EXPECT_EQ(SlotOf<LockServerSlot>(factory, 4)(factory, 0), S_OK);
    void* second = nullptr;
    ASSERT_EQ(SlotOf<CreateInstanceSlot>(factory, 3)(factory, nullptr, &IID_iTermhoard, &second), S_OK);
    EXPECT_EQ(SlotOf<IntSlot>(second, 6)(second), 0);
    // The second bag has a count of its own: its single reference ends here and leaves the first
    // bag's count alone.
    EXPECT_EQ(SlotOf<CountSlot>(second, 2)(second), 0u);
    EXPECT_EQ(SlotOf<CountSlot>(factory, 2)(factory), 2u);
    EXPECT_EQ(SlotOf<CountSlot>(bag, 2)(bag), 1u);
    EXPECT_EQ(SlotOf<CountSlot>(bag, 2)(bag), 0u);
}

// The bytes face's slots follow the nine of the bag's first face in the
// table the bag was made with.
TEST_F(SlotTable, BytesSlotsFollowInTheSameTable) {
    com::InterfacePtr<iTermhoard> owned = MakeBag();
    void* bag = owned.get();
    void* bytesFace = nullptr;
    ASSERT_EQ(SlotOf<QueryInterfaceSlot>(bag, 0)(bag, &IID_iTermhoard2, &bytesFace), S_OK);
    // Equal addresses mean one table serves both faces, so slots 9 to 12 can be called through the
    // bag's pointer.
    EXPECT_EQ(bytesFace, bag);
    // Gives back the reference QueryInterface added; the one in owned keeps the bag alive for the
    // calls below.
    EXPECT_EQ(SlotOf<CountSlot>(bag, 2)(bag), 1u);
    const std::string text = "a\0\xFF"s;
    const int32_t length = int32_t(text.size());

    EXPECT_EQ(SlotOf<BytesSlot>(bag, 9)(bag, text.data(), length), 0);       // AddBytes
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 9)(bag, "zz", 2), 1);
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 10)(bag, "zz", 2), 1);                  // FindBytes
    // "z" is only the start of the stored "zz", so the length has to count in the comparison. The
    // same holds below for the first two of text's three bytes.
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 10)(bag, "z", 1), -1);
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 11)(bag, text.data(), length), -1);     // ContainsBytes
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 11)(bag, text.data(), length - 1), 0);
    const void* lent = nullptr;
    // No string has this length, so a call that left it unwritten would show.
    int32_t lentLength = -7;
    EXPECT_EQ(SlotOf<ItemBytesSlot>(bag, 12)(bag, 0, &lent, &lentLength), -1);  // ItemBytes
    ASSERT_EQ(lentLength, length);
    EXPECT_EQ(std::string(static_cast<const char*>(lent), size_t(lentLength)), text);
    // Two strings are stored, so index 2 is the first past the end: the answer is 0, and both
    // outputs are cleared rather than left at the last string.
    EXPECT_EQ(SlotOf<ItemBytesSlot>(bag, 12)(bag, 2, &lent, &lentLength), 0);
    EXPECT_EQ(lent, nullptr);
    EXPECT_EQ(lentLength, 0);
    EXPECT_EQ(SlotOf<IntSlot>(bag, 6)(bag), 2);
}

// And the batch face's two after those thirteen.
TEST_F(SlotTable, BatchSlotsFollowInTheSameTable) {
    com::InterfacePtr<iTermhoard> owned = MakeBag();
    void* bag = owned.get();
    void* batchFace = nullptr;
    ASSERT_EQ(SlotOf<QueryInterfaceSlot>(bag, 0)(bag, &IID_iTermhoard3, &batchFace), S_OK);
    EXPECT_EQ(batchFace, bag);
    EXPECT_EQ(SlotOf<CountSlot>(bag, 2)(bag), 1u);
    // The lengths cut these bytes end to end into "ab", "\0c" and the empty string, which become
    // indices 0, 1 and 2.
    const char bytes[] = "ab\0c";
    const int32_t lengths[] = {2, 2, 0};
    int32_t indices[3] = {};

    EXPECT_EQ(SlotOf<BatchSlot>(bag, 13)(bag, bytes, lengths, 3, indices), 3);  // AddMany
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 2);
    EXPECT_EQ(SlotOf<BytesSlot>(bag, 10)(bag, "\0c", 2), 1);
    // One byte further on, the two pieces are "b\0" and "c\0", the last byte being the array's own
    // terminator. Neither is stored, yet the result is still 2: it counts the strings handled, not
    // those found.
    EXPECT_EQ(SlotOf<BatchSlot>(bag, 14)(bag, bytes + 1, lengths, 2, indices), 2);  // FindMany
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], -1);
    // Starting at the third byte with lengths 2 and 0 gives "\0c" and the empty string, stored at
    // 1 and 2.
    EXPECT_EQ(SlotOf<BatchSlot>(bag, 14)(bag, bytes + 2, lengths + 1, 2, indices), 2);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(SlotOf<IntSlot>(bag, 6)(bag), 3);
}

// Each property's get slot comes directly before its put slot: 3 and 4, 5 and 6, 7 and 8.
TEST_F(SlotTable, EntrySlotsInOrder) {
    com::InterfacePtr<iBagEntry> owned;
    com::CreateByName(owned.put(), "cBagEntry", IID_iBagEntry);
    void* entry = owned.get();
    auto text = MakeString("\0x"s);

    SlotOf<PutIntSlot>(entry, 4)(entry, -5);
    EXPECT_EQ(SlotOf<IntSlot>(entry, 3)(entry), -5);
    SlotOf<PutTextSlot>(entry, 6)(entry, text.get());
    EXPECT_EQ(TakeBytes(SlotOf<GetTextSlot>(entry, 5)(entry)), "\0x"s);
    SlotOf<PutIntSlot>(entry, 8)(entry, 12345);
    EXPECT_EQ(SlotOf<IntSlot>(entry, 7)(entry), 12345);

    void* unknown = nullptr;
    ASSERT_EQ(SlotOf<QueryInterfaceSlot>(entry, 0)(entry, &IID_IUnknown, &unknown), S_OK);
    // One reference in owned, one from QueryInterface and this one make 3. The two releases leave
    // the last to owned.
    EXPECT_EQ(SlotOf<CountSlot>(unknown, 1)(unknown), 3u);
    EXPECT_EQ(SlotOf<CountSlot>(unknown, 2)(unknown), 2u);
    EXPECT_EQ(SlotOf<CountSlot>(unknown, 2)(unknown), 1u);
}

}  // namespace
