// Identities, reference counts, the class factory and creation by name.
#include "entry/EntryIds.h"
#include "entry/iBagEntry.h"
#include "support/TestSupport.h"

namespace {

constexpr GUID kDispatchId = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kConnectionPointContainerId = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr GUID kConnectionPointId = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Placed in an out variable before a call, so that a null written by the call can be told from a
// variable left alone. It is only compared, never dereferenced.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);

class ObjectModel : public LeakCheckedTest {};

TEST_F(ObjectModel, CountsStartAtOneAndReleaseDestroys) {
    // release() takes the pointer out of its wrapper, so the test owns the single reference and
    // must end it by hand. The count then goes 1, 2, 1, 0.
    iTermhoard* bag = MakeBag().release();
    ASSERT_NE(bag, nullptr);
    const int64_t liveWithBag = Live();
    EXPECT_EQ(bag->AddRef(), 2u);
    EXPECT_EQ(bag->Release(), 1u);
    EXPECT_EQ(bag->Release(), 0u);
    EXPECT_LT(Live(), liveWithBag);
}

TEST_F(ObjectModel, QueryInterfaceHandsBackTheCreatedPointerForThePrimaryId) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    void* out = nullptr;
    ASSERT_EQ(bag->QueryInterface(IID_iTermhoard, &out), S_OK);
    EXPECT_EQ(out, bag.get());
    EXPECT_REF(bag.get(), 2);
    // The query added a reference that no wrapper holds, so it is released here to bring the count
    // back to 1.
    static_cast<iTermhoard*>(out)->Release();
    EXPECT_REF(bag.get(), 1);
}

TEST_F(ObjectModel, OneUnknownPointerThroughEveryInterface) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    com::InterfacePtr<IUnknown> viaPrimary, viaFactory, viaUnknown;
    ASSERT_EQ(bag->QueryInterface(IID_IUnknown, viaPrimary.put_void()), S_OK);
    ASSERT_EQ(factory->QueryInterface(IID_IUnknown, viaFactory.put_void()), S_OK);
    ASSERT_EQ(viaPrimary->QueryInterface(IID_IUnknown, viaUnknown.put_void()), S_OK);

    // COM identity rests on this: asking any interface of one object for IUnknown gives the same
    // pointer, so two pointers belong to one object exactly when their unknowns are equal.
    EXPECT_EQ(viaPrimary.get(), viaFactory.get());
    EXPECT_EQ(viaPrimary.get(), viaUnknown.get());
    // The primary, factory and unknown interfaces sit at three different addresses. Comparing raw
    // interface pointers of different types therefore says nothing about whether the object is the
    // same.
    EXPECT_NE(static_cast<void*>(viaPrimary.get()), static_cast<void*>(bag.get()));
    EXPECT_NE(static_cast<void*>(factory.get()), static_cast<void*>(bag.get()));
    EXPECT_NE(static_cast<void*>(factory.get()), static_cast<void*>(viaPrimary.get()));
    // Five references: the creator's, the factory's and three unknowns.
    EXPECT_REF(bag.get(), 5);
    // Both interfaces report the same number because they share one count; a reference taken
    // through either keeps the whole object alive.
    EXPECT_REF(factory.get(), 5);

    com::InterfacePtr<iTermhoard> back;
    ASSERT_EQ(viaUnknown->QueryInterface(IID_iTermhoard, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), bag.get());
}

struct Refusal {
    const char* name;
    const GUID* id;
};

TEST_F(ObjectModel, QueryInterfaceRefusesEveryOtherIdWithNullOut) {
    // The list mixes system interfaces the bag lacks, the interface of the other class, and class
    // ids, which name classes and are not interfaces to query for.
    const Refusal refusals[] = {
        {"IDispatch", &kDispatchId},
        {"IConnectionPointContainer", &kConnectionPointContainerId},
        {"IConnectionPoint", &kConnectionPointId},
        {"IID_iBagEntry", &IID_iBagEntry},
        {"CLSID_cTermhoard", &CLSID_cTermhoard},
        {"CLSID_cBagEntry", &CLSID_cBagEntry},
    };
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        void* out = kUntouched;
        EXPECT_EQ(bag->QueryInterface(*refusal.id, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        // A refused query must not keep a reference, or the bag would never be destroyed.
        EXPECT_REF(bag.get(), 1);
    }
}

TEST_F(ObjectModel, EntryAnswersItsOwnIdsOnly) {
    com::InterfacePtr<iBagEntry> entry;
    com::CreateByName(entry.put(), "cBagEntry", IID_iBagEntry);
    // CreateByName returns no result here; the only sign of failure is a null variable, so it is
    // tested before use.
    ASSERT_TRUE(entry);
    void* out = kUntouched;
    EXPECT_EQ(entry->QueryInterface(IID_iTermhoard, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(entry->QueryInterface(IID_iBagEntry, &out), S_OK);
    EXPECT_EQ(out, entry.get());
    static_cast<iBagEntry*>(out)->Release();
    // Only the creator's reference is left: the refused query added none and the granted one has
    // been released.
    EXPECT_REF(entry.get(), 1);
}

TEST_F(ObjectModel, CreateInstanceMakesAnIndependentEmptyBag) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    auto word = MakeString("word");
    bag->Add(word.address());
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);

    com::InterfacePtr<iTermhoard> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_iTermhoard, second.put_void()), S_OK);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), bag.get());
    // The new bag has its own count, holding just the caller's reference, and does not borrow the
    // factory's.
    EXPECT_REF(second.get(), 1);
    EXPECT_EQ(second->Count(), 0);
    auto other = MakeString("other");
    EXPECT_EQ(second->Add(other.address()), 0);
    // Each bag must miss the word added to the other, which shows that they share no table.
    EXPECT_EQ(bag->Find(other.address()), -1);
    EXPECT_EQ(second->Find(word.address()), -1);
    EXPECT_EQ(bag->Count(), 1);
}

TEST_F(ObjectModel, CreateInstanceRefusals) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);

    void* out = kUntouched;
    // A non-null outer is what asks for aggregation. This refusal leaves the out variable as it
    // was, so the same variable serves the next call, whose refusal does write null.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(bag.get()), IID_iTermhoard, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, kUntouched);

    EXPECT_EQ(factory->CreateInstance(nullptr, kDispatchId, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_REF(bag.get(), 2);
}

// A C client reaches the slots through the slot table and may pass a null id
// where the C++ slot takes a reference; these types call them that way.
using QueryInterfaceSlot = HRESULT(STDMETHODCALLTYPE*)(void* self, const GUID* riid, void** out);
using CreateInstanceSlot = HRESULT(STDMETHODCALLTYPE*)(void* self, IUnknown* outer, const GUID* riid, void** out);

// A COM interface pointer points at a pointer to its slot table, so one dereference finds the
// table and index picks the slot. Slot must match the method's real signature and calling
// convention, as the cast checks nothing.
template <class Slot>
Slot SlotOf(void* object, std::size_t index) {
    return reinterpret_cast<Slot const*>(*static_cast<void* const*>(object))[index];
}

HRESULT QueryInterfaceOf(void* object, const GUID* riid, void** out) {
    return SlotOf<QueryInterfaceSlot>(object, 0)(object, riid, out);
}

// IUnknown's QueryInterface, AddRef and Release fill slots 0 to 2, so CreateInstance is slot 3.
// The pointer passed must be the IClassFactory one: slot 3 of another interface is a different
// method.
HRESULT CreateInstanceOf(void* factory, IUnknown* outer, const GUID* riid, void** out) {
    return SlotOf<CreateInstanceSlot>(factory, 3)(factory, outer, riid, out);
}

TEST_F(ObjectModel, NullArgumentsAreRefusedAndAUsableOutHoldsNull) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    IUnknown* outer = factory.get();
    struct Case {
        const char* name;
        bool viaFactory;  // CreateInstance, else QueryInterface
        IUnknown* outer;
        const GUID* id;
        bool withOut;
        HRESULT result;
        // Read only when withOut is true; the other rows hold nullptr as filler.
        void* outAfter;
    };
    const Case cases[] = {
        {"QueryInterface, null out", false, nullptr, &IID_iTermhoard, false, E_POINTER, nullptr},
        {"QueryInterface, null id", false, nullptr, nullptr, true, E_POINTER, nullptr},
        {"QueryInterface, null id and out", false, nullptr, nullptr, false, E_POINTER, nullptr},
        {"CreateInstance, null out", true, nullptr, &IID_iTermhoard, false, E_POINTER, nullptr},
        {"CreateInstance, null id", true, nullptr, nullptr, true, E_POINTER, nullptr},
        {"CreateInstance, null id and out", true, nullptr, nullptr, false, E_POINTER, nullptr},
        {"CreateInstance, outer and null out", true, outer, &IID_iTermhoard, false, CLASS_E_NOAGGREGATION, nullptr},
        // Aggregation is refused before anything else and writes nothing.
        {"CreateInstance, outer and null id", true, outer, nullptr, true, CLASS_E_NOAGGREGATION, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, so that a refusal which leaves something allocated is caught
        // in its own case.
        const int64_t live = Live();
        void* out = kUntouched;
        void** outAddress = c.withOut ? &out : nullptr;
        const HRESULT result = c.viaFactory ? CreateInstanceOf(factory.get(), c.outer, c.id, outAddress)
                                            : QueryInterfaceOf(bag.get(), c.id, outAddress);
        EXPECT_EQ(result, c.result);
        if (c.withOut) {
            EXPECT_EQ(out, c.outAfter);
        }
        // The bag's own wrapper and the factory hold the two references; outer is a plain copy of
        // the factory pointer and adds none.
        EXPECT_REF(bag.get(), 2);
        EXPECT_EQ(Live(), live);
    }
}

TEST_F(ObjectModel, CreateInstanceOnAnEntryMakesAFreshEntry) {
    com::InterfacePtr<iBagEntry> entry;
    com::CreateByName(entry.put(), "cBagEntry", IID_iBagEntry);
    // A non-zero hash marks the source entry: if the factory copied it or handed back the same
    // one, the check below would read 7 and not 0.
    entry->put_Hash(7);
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(entry->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    com::InterfacePtr<IUnknown> unknown;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, unknown.put_void()), S_OK);
    com::InterfacePtr<iBagEntry> made;
    ASSERT_EQ(unknown->QueryInterface(IID_iBagEntry, made.put_void()), S_OK);
    EXPECT_EQ(made->get_Hash(), 0);
    // The unknown and made both refer to the new entry, hence two.
    EXPECT_REF(made.get(), 2);
}

TEST_F(ObjectModel, LockServerAddsAndEndsAReference) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    // The lock is counted on the object itself: bag and factory make two, the lock a third. Each
    // LockServer(1) needs its LockServer(0), or the object stays alive.
    EXPECT_REF(bag.get(), 3);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_REF(bag.get(), 2);
}

TEST_F(ObjectModel, CreateByNameFoldsAsciiCaseOnly) {
    struct Case {
        const char* name;
        bool found;
    };
    // Names one letter short or long must fail, so a matching prefix is not enough. The last
    // literal puts a UTF-8 no-break space inside the name, and is split because "B" and "a" would
    // otherwise be read as further digits of the hex escape.
    const Case cases[] = {
        {"cBagEntry", true},   {"CBAGENTRY", true},  {"cbagentry", true}, {"cBagEntr", false},
        {"cBagEntryy", false}, {"cBag Entry", false}, {"", false},         {"c\xC2\xA0" "BagEntry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com::InterfacePtr<iBagEntry> entry;
        com::CreateByName(entry.put(), c.name, IID_iBagEntry);
        EXPECT_EQ(static_cast<bool>(entry), c.found);
    }
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.put(), "CTERMHOARD", IID_iTermhoard);
    EXPECT_TRUE(bag);
}

TEST_F(ObjectModel, CreateByNameLeavesNullForAnInterfaceTheClassLacks) {
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iBagEntry);
    EXPECT_FALSE(bag);
    // A class id is no interface id, so even the class's own id yields null.
    com::CreateByName(bag.put(), "cTermhoard", CLSID_cTermhoard);
    EXPECT_FALSE(bag);
}

TEST_F(ObjectModel, CreateByNameReleasesTheOldReferenceFirst) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    iTermhoard* first = bag.get();
    first->AddRef();  // keep the first bag alive to watch its count
    // variable() is used where the wrapper still holds a reference that CreateByName is to
    // release; the other calls use put() on an empty wrapper. The first bag's count goes from 2 to
    // 1.
    com::CreateByName(bag.variable(), "cTermhoard", IID_iTermhoard);
    EXPECT_REF(first, 1);
    // This comparison means something only because the first bag is still alive: had it been
    // destroyed, the new one could have been given the same address.
    EXPECT_NE(bag.get(), first);

    // Even when nothing new is made, the old reference has gone.
    com::CreateByName(bag.variable(), "nothing", IID_iTermhoard);
    EXPECT_FALSE(bag);
    first->Release();
}

TEST_F(ObjectModel, CreateByNameDestroysTheOldBagBeforeMakingTheNew) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const int64_t oneBag = Live();
    // With the old bag gone first, the fresh one's allocations can reuse the
    // memory: failing allocations from the very first one shows the release
    // ran even though nothing new could be made.
    {
        com::ScopedFault fault(com::FaultMode::FailFrom, 1);
        com::CreateByName(bag.variable(), "cTermhoard", IID_iTermhoard);
    }
    EXPECT_FALSE(bag);
    // The old bag's memory has gone and no new bag replaced it, so the live total must be below
    // that of one bag.
    EXPECT_LT(Live(), oneBag);
}

TEST_F(ObjectModel, FailedCreationLeavesTheVariableNullAndNothingAllocated) {
    // Object, buckets, entry slots and 54 fresh entries: fail each in turn.
    for (uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        com::InterfacePtr<iTermhoard> bag;
        bool fired;
        {
            com::ScopedFault fault(com::FaultMode::FailOne, nth);
            com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
            // Read inside the block, while the fault object still exists; the checks afterwards
            // run with allocation back to normal.
            fired = fault.Fired();
        }
        if (!fired) {
            ASSERT_TRUE(bag);
            EXPECT_EQ(bag->Count(), 0);
            break;
        }
        EXPECT_FALSE(bag);
        // A guard against looping without end, should the fault go on firing: the test gives up at
        // round 100.
        ASSERT_LT(nth, 100u);
    }
}

TEST_F(ObjectModel, CreateInstanceReportsOutOfMemory) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    com::InterfacePtr<IClassFactory> factory;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    // The same factory serves all three rounds, so a failed creation must also leave it fit for
    // the next. Unlike CreateByName, it reports the failure as a result code.
    for (const uint64_t nth : {1u, 2u, 3u}) {
        SCOPED_TRACE(nth);
        void* out = kUntouched;
        {
            com::ScopedFault fault(com::FaultMode::FailOne, nth);
            EXPECT_EQ(factory->CreateInstance(nullptr, IID_iTermhoard, &out), E_OUTOFMEMORY);
        }
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ObjectModel, DestroyingAFullBagLeavesNothingAllocated) {
    const int64_t before = Live();
    {
        // The inner block destroys the bag before the last check, which needs its memory to be
        // back. Each text wrapper ends with its round, so what is live after the loop is held by
        // the bag.
        com::InterfacePtr<iTermhoard> bag = MakeBag();
        for (int i = 0; i < 500; ++i) {
            auto text = MakeString("string " + std::to_string(i));
            bag->Add(text.address());
        }
        // Its two arrays, a slab of entries per rung and the blocks of text.
        EXPECT_GT(Live(), before + 5);
    }
    EXPECT_EQ(Live(), before);
}

}  // namespace
