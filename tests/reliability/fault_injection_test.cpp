// Running out of memory: every operation, every allocation it makes failed
// in turn. A call that cannot finish leaves the bag as it was and nothing
// allocated, a call that needs no memory to do its work does it anyway, and
// the next call without a fault works.
#include "abi/RandomSource.h"
#include "shared/BagInspector.h"
#include "shared/CollidingKeys.h"
#include "support/TestSupport.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// What one operation works on, rebuilt before every attempt.
struct Scene {
    com::InterfacePtr<iTermhoard> bag;     // the bag the call reads or changes
    com::InterfacePtr<iTermhoard2> bytes;  // its bytes face, for the calls through it
    com::InterfacePtr<iTermhoard3> batch;  // its batch face, likewise
    com::InterfacePtr<iTermhoard> made;    // what a creating call stores
    com::UniqueString text;                // the argument, made before any fault
};

struct Operation {
    const char* name;
    void (*prepare)(Scene&);
    bool (*call)(Scene&);  // whether the call did its work
    // Calls that need no memory to do their work (emptying, destroying)
    // must do it even when every allocation fails.
    bool completesWithoutMemory;
};

void FillNumbered(iTermhoard* bag, int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(bag->Add(MakeString("k" + std::to_string(i)).address()), i);
}

void BagOf(Scene& scene, int count, std::string_view argument) {
    scene.bag = MakeBag();
    ASSERT_TRUE(scene.bag);
    FillNumbered(scene.bag.get(), count);
    if (!argument.empty()) scene.text = MakeString(argument);
}

// A full bag of numbered strings, then onChain strings on one chain under
// the unkeyed spread.
void FullBagWithOneChain(Scene& scene, int onChain) {
    BagOf(scene, 53 - onChain, {});
    for (int i = 0; i < onChain; ++i)
        ASSERT_EQ(scene.bag->Add(MakeString(SpreadCollidingKey(static_cast<uint32_t>(i), 6)).address()),
                  53 - onChain + i);
    scene.text = MakeString(SpreadCollidingKey(static_cast<uint32_t>(onChain), 6));
}

// How many strings on one chain a full bag holds, still unkeyed, when one
// more of them spends its budget; 0 when none does.
int ChainThatLeavesOneAddToTheSwitch() {
    for (int onChain = 1; onChain < 53; ++onChain) {
        Scene trial;
        FullBagWithOneChain(trial, onChain);
        if (BagInspector(trial.bag.get()).Keyed()) break;
        trial.bag->Add(trial.text.address());
        if (BagInspector(trial.bag.get()).Keyed()) return onChain;
    }
    return 0;
}

// A full bag whose last strings all lie on one chain under the unkeyed
// spread, so many that an Add of one more, the argument, switches it.
int FloodOnOneChain() {
    static const int onChain = ChainThatLeavesOneAddToTheSwitch();
    return onChain;
}
void FloodedFullBag(Scene& scene) {
    ASSERT_GT(FloodOnOneChain(), 0) << "no flood switches a full bag";
    FullBagWithOneChain(scene, FloodOnOneChain());
    ASSERT_FALSE(BagInspector(scene.bag.get()).Keyed());
}

// The same bag, the argument the deepest string of its chain.
void FloodedFullBagAndItsDeepest(Scene& scene) {
    FloodedFullBag(scene);
    scene.text = MakeString(SpreadCollidingKey(0, 6));
}

// Finds of the argument until they switch the bag; true when they did,
// every one answered right.
bool FindsSwitchTheBag(Scene& s) {
    for (int i = 0; i < 100 && !BagInspector(s.bag.get()).Keyed(); ++i) {
        if (s.bag->Find(s.text.address()) != 53 - FloodOnOneChain()) return false;
    }
    return BagInspector(s.bag.get()).Keyed();
}

// A string longer than a regular text block: it takes a block of its own.
std::string LongString(int i) { return "long " + std::to_string(i) + std::string(70000, '\xFE'); }

// A bag whose table of text blocks is full, so that the next block needs a
// larger one; the argument is one more long string.
void FullBlockTable(Scene& scene) {
    BagOf(scene, 30, {});
    int i = 0;
    for (; !BagInspector(scene.bag.get()).BlockTableFull(); ++i)
        ASSERT_EQ(scene.bag->Add(MakeString(LongString(i)).address()), 30 + i);
    scene.text = MakeString(LongString(i));
}

// A bag whose directory pages are all full, the table of pages too; the
// argument is a new string.
void FullPageTable(Scene& scene) {
    int count = static_cast<int>(RecordDirectory::kPageSlots);
    BagOf(scene, count, "new");
    while (!BagInspector(scene.bag.get()).PageTableFull()) {
        for (int i = count; i < count + static_cast<int>(RecordDirectory::kPageSlots); ++i)
            ASSERT_EQ(scene.bag->Add(MakeString("k" + std::to_string(i)).address()), i);
        count += static_cast<int>(RecordDirectory::kPageSlots);
    }
}

// A bag of one narrow directory page whose records lie in blocks up to the
// farthest a narrow slot names; the argument is a long string, whose block
// lies beyond.
void NarrowPageAtItsReach(Scene& scene) {
    BagOf(scene, 1, {});
    for (int i = 0; i < static_cast<int>(RecordDirectory::kNarrowReach) - 1; ++i)
        ASSERT_EQ(scene.bag->Add(MakeString(LongString(i)).address()), 1 + i);
    ASSERT_EQ(BagInspector(scene.bag.get()).WideDirectoryPages(), 0u);
    scene.text = MakeString(LongString(static_cast<int>(RecordDirectory::kNarrowReach)));
}

bool AddsAtTheEnd(Scene& s) {
    const int32_t count = s.bag->Count();
    return s.bag->Add(s.text.address()) == count;
}

// A cleared bag that keeps its blocks and holds one string again; the
// argument is a long string, whose block goes before the kept ones.
void ClearedBagBeforeALongString(Scene& scene) {
    BagOf(scene, 3000, {});
    scene.bag->Clear();
    ASSERT_EQ(scene.bag->Add(MakeString("first").address()), 0);
    scene.text = MakeString(LongString(0));
}

// A second bag made through the first one's factory for id.
bool CreateInstanceFor(Scene& s, REFIID id) {
    com::InterfacePtr<IClassFactory> factory;
    EXPECT_EQ(s.bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    const HRESULT result = factory->CreateInstance(nullptr, id, s.made.put_void());
    EXPECT_EQ(result == S_OK, bool(s.made));
    if (!s.made) {
        EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    return result == S_OK;
}

// Either face is the pointer the bag was made with.
bool QueryInterfaceFor(Scene& s, REFIID id) {
    void* out = nullptr;
    if (s.bag->QueryInterface(id, &out) != S_OK) return false;
    EXPECT_EQ(out, s.bag.get());
    static_cast<IUnknown*>(out)->Release();
    return true;
}

// The same, reached through the bytes face as well.
void BytesBagOf(Scene& scene, int count, std::string_view argument) {
    BagOf(scene, count, argument);
    ASSERT_EQ(scene.bag->QueryInterface(IID_iTermhoard2, scene.bytes.put_void()), S_OK);
}

int32_t AddBytes(Scene& s) { return s.bytes->AddBytes(s.text.bytes().data(), int32_t(s.text.bytes().size())); }

// Strings back to back and their lengths, as the batch slots take them.
struct PackedBatch {
    explicit PackedBatch(const std::vector<std::string>& strings) {
        for (const std::string& text : strings) {
            bytes += text;
            lengths.push_back(int32_t(text.size()));
        }
    }
    int32_t count() const { return int32_t(lengths.size()); }

    std::string bytes;
    std::vector<int32_t> lengths;
};

void BatchBagOf(Scene& scene, int count) {
    BagOf(scene, count, {});
    ASSERT_EQ(scene.bag->QueryInterface(IID_iTermhoard3, scene.batch.put_void()), S_OK);
}

// Strings of a full bag of 53 around one it lacks: the lookups need no
// memory, and the adds only for that one.
bool NoMemoryBatch(Scene& s, bool add) {
    const PackedBatch batch({"k5", "k0", "absent", "k52", "k5"});
    std::vector<int32_t> indices(batch.lengths.size(), -7);
    iTermhoard3* bag = s.batch.get();
    const int32_t answered = add ? bag->AddMany(batch.bytes.data(), batch.lengths.data(), batch.count(), indices.data())
                                 : bag->FindMany(batch.bytes.data(), batch.lengths.data(), batch.count(), indices.data());
    return answered == batch.count() && indices == std::vector<int32_t>{5, 0, add ? 53 : -1, 52, 5};
}

const Operation kOperations[] = {
    {"CreateByName", [](Scene&) {},
     [](Scene& s) {
         com::CreateByName(s.made.put(), "cTermhoard", IID_iTermhoard);
         return bool(s.made);
     },
     false},
    {"CreateInstance", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return CreateInstanceFor(s, IID_iTermhoard); },
     false},
    {"QueryInterface", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return QueryInterfaceFor(s, IID_iTermhoard); },
     false},
    {"CreateInstance of the bytes face", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return CreateInstanceFor(s, IID_iTermhoard2); },
     false},
    {"QueryInterface for the bytes face", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return QueryInterfaceFor(s, IID_iTermhoard2); },
     true},
    {"CreateInstance of the batch face", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return CreateInstanceFor(s, IID_iTermhoard3); },
     false},
    {"QueryInterface for the batch face", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) { return QueryInterfaceFor(s, IID_iTermhoard3); },
     true},
    {"Add of a new string", [](Scene& s) { BagOf(s, 30, "new\0\xFFone"s); },
     [](Scene& s) { return s.bag->Add(s.text.address()) == 30; }, false},
    // A present string needs no copy and no growth, so no allocation.
    {"Add of a present string to a full bag", [](Scene& s) { BagOf(s, 53, "k17"); },
     [](Scene& s) { return s.bag->Add(s.text.address()) == 17; }, true},
    // Too long for any block of text the bag has: room for it comes first,
    // and goes again when the growth after it fails.
    {"Add that grows the table", [](Scene& s) { BagOf(s, 97, "grows" + std::string(70000, '\xFE')); },
     [](Scene& s) { return s.bag->Add(s.text.address()) == 97; }, false},
    // The first index of a new directory page.
    {"Add that needs a directory page",
     [](Scene& s) { BagOf(s, static_cast<int>(RecordDirectory::kPageSlots), "new"); },
     [](Scene& s) { return s.bag->Add(s.text.address()) == int32_t(RecordDirectory::kPageSlots); }, false},
    {"Add that widens a directory page", &NarrowPageAtItsReach,
     [](Scene& s) {
         return s.bag->Add(s.text.address()) == int32_t(RecordDirectory::kNarrowReach) &&
                BagInspector(s.bag.get()).WideDirectoryPages() == 1;
     },
     false},
    {"Add that needs a directory page and a larger table of pages", &FullPageTable,
     &AddsAtTheEnd, false},
    {"Add that needs a text block and a larger table of blocks", &FullBlockTable,
     &AddsAtTheEnd, false},
    {"Add of a long string after Clear", &ClearedBagBeforeALongString,
     [](Scene& s) { return s.bag->Add(s.text.address()) == 1; }, false},
    // Grows the table and moves the bag to its keyed hash in one call.
    {"Add that grows and switches to the keyed hash", &FloodedFullBag,
     [](Scene& s) { return s.bag->Add(s.text.address()) == 53 && BagInspector(s.bag.get()).Keyed(); }, false},
    // Lookups spend the same budget and switch with no memory at all.
    {"Finds that switch to the keyed hash", &FloodedFullBagAndItsDeepest, &FindsSwitchTheBag, true},
    {"AddBytes of a new string", [](Scene& s) { BytesBagOf(s, 30, "new\0\xFFone"s); },
     [](Scene& s) { return AddBytes(s) == 30; }, false},
    {"AddBytes of a present string to a full bag", [](Scene& s) { BytesBagOf(s, 53, "k17"); },
     [](Scene& s) { return AddBytes(s) == 17; }, true},
    {"AddBytes that grows the table", [](Scene& s) { BytesBagOf(s, 97, "grows" + std::string(70000, '\xFE')); },
     [](Scene& s) { return AddBytes(s) == 97; }, false},
    // Lookups and the lent bytes need no memory at all.
    {"FindBytes and ContainsBytes", [](Scene& s) { BytesBagOf(s, 53, "k52"); },
     [](Scene& s) {
         const std::string_view key = s.text.bytes();
         return s.bytes->FindBytes(key.data(), int32_t(key.size())) == 52 &&
                s.bytes->ContainsBytes(key.data(), int32_t(key.size())) == -1 &&
                s.bytes->FindBytes("absent", 6) == -1 && s.bytes->ContainsBytes("absent", 6) == 0;
     },
     true},
    {"FindMany", [](Scene& s) { BatchBagOf(s, 53); }, [](Scene& s) { return NoMemoryBatch(s, false); }, true},
    {"AddMany of present strings around one that grows the table", [](Scene& s) { BatchBagOf(s, 53); },
     [](Scene& s) { return NoMemoryBatch(s, true); }, false},
    {"ItemBytes", [](Scene& s) { BytesBagOf(s, 20, {}); },
     [](Scene& s) {
         const void* bytes = nullptr;
         int32_t length = 0;
         if (s.bytes->ItemBytes(13, &bytes, &length) != -1) return false;
         EXPECT_EQ(std::string_view(static_cast<const char*>(bytes), size_t(length)), "k13");
         return true;
     },
     true},
    // Without memory for the copy the answer is the null handle, nothing else.
    {"Item", [](Scene& s) { BagOf(s, 20, {}); },
     [](Scene& s) {
         const int32_t index = 13;
         const BSTR item = s.bag->Item(&index);
         if (item == nullptr) return false;
         EXPECT_EQ(TakeBytes(item), "k13");
         return true;
     },
     false},
    {"Clear", [](Scene& s) { BagOf(s, 60, {}); },
     [](Scene& s) {
         s.bag->Clear();
         return s.bag->Count() == 0 && s.bag->Find(MakeString("").address()) == -1;
     },
     true},
    {"destruction", [](Scene& s) { BagOf(s, 120, {}); },
     [](Scene& s) {
         s.bag.reset();
         return true;
     },
     true},
    {"destruction through the bytes face", [](Scene& s) { BytesBagOf(s, 120, {}); },
     [](Scene& s) {
         s.bag.reset();
         s.bytes.reset();
         return true;
     },
     true},
};

// The observable state after a call: the bag's layout and what is allocated.
struct Outcome {
    std::optional<BagInspector::Snapshot> bag;
    bool madeSomething;
    int64_t live;

    static Outcome Of(const Scene& scene) {
        Outcome outcome{std::nullopt, bool(scene.made), com::CurrentAllocations().live};
        if (scene.bag) outcome.bag = BagInspector(scene.bag.get()).Take();
        return outcome;
    }
};

void ExpectSame(const Outcome& actual, const Outcome& expected) {
    EXPECT_EQ(actual.bag.has_value(), expected.bag.has_value());
    if (actual.bag && expected.bag) {
        EXPECT_TRUE(*actual.bag == *expected.bag) << "the bag differs";
    }
    EXPECT_EQ(actual.madeSomething, expected.madeSomething);
    EXPECT_EQ(actual.live, expected.live) << "allocations differ";
}

// Every string the bag holds is found at its index through the slot a client
// calls, whatever the layout check covers.
void ExpectEveryStringFound(iTermhoard* bag) {
    const std::vector<std::string> strings = BagInspector(bag).Take().strings;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const int32_t found = bag->Find(MakeString(strings[i]).address());
        if (found != static_cast<int32_t>(i)) {
            ADD_FAILURE() << "stored string " << i << " found at " << found;
            return;
        }
    }
}

void ExpectSoundObjects(const Scene& scene) {
    if (scene.bag) {
        EXPECT_VALID_LAYOUT(scene.bag.get());
        ExpectEveryStringFound(scene.bag.get());
    }
    if (scene.made) {
        EXPECT_VALID_LAYOUT(scene.made.get());
        EXPECT_EQ(scene.made->Count(), 0);
        EXPECT_EQ(BagInspector(scene.made.get()).TableSize(), 53);
    }
}

const char* NameOf(com::FaultMode mode) { return mode == com::FaultMode::FailOne ? "fail one" : "fail from"; }

class FaultInjection : public LeakCheckedTest {
protected:
    // What the call does without any fault, from the same starting point.
    static Outcome Reference(const Operation& operation) {
        Scene scene;
        operation.prepare(scene);
        EXPECT_TRUE(operation.call(scene)) << "fails without a fault";
        ExpectSoundObjects(scene);
        return Outcome::Of(scene);
    }

    // Fails the 1st, 2nd, ... allocation of the call until it runs without
    // a fault; returns how many attempts that took.
    static uint64_t FailEachAllocation(const Operation& operation, com::FaultMode mode) {
        const Outcome success = Reference(operation);
        for (uint64_t nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            Scene scene;
            operation.prepare(scene);
            const Outcome before = Outcome::Of(scene);

            bool worked, fired;
            {
                com::ScopedFault fault(mode, nth);
                worked = operation.call(scene);
                fired = fault.Fired();
            }

            if (!fired || operation.completesWithoutMemory) {
                EXPECT_TRUE(worked);
                ExpectSame(Outcome::Of(scene), success);
                ExpectSoundObjects(scene);
                if (!fired) return nth;
            } else {
                EXPECT_FALSE(worked) << "a fault fired, yet the call claims success";
                ExpectSame(Outcome::Of(scene), before);
                ExpectSoundObjects(scene);
                EXPECT_TRUE(operation.call(scene)) << "the next call without a fault fails";
                ExpectSame(Outcome::Of(scene), success);
            }
            if (testing::Test::HasFatalFailure() || nth > 1000) {
                ADD_FAILURE() << "gave up";
                return nth;
            }
        }
    }
};

// One key for every bag, so that calls from the same start give the same layout.
bool FixedRandomBytes(void* bytes, std::size_t count) {
    std::memset(bytes, 0x3C, count);
    return true;
}

TEST_F(FaultInjection, EveryAllocationOfEveryOperation) {
    const com::ScopedRandomSource sameKey(&FixedRandomBytes);
    uint64_t points = 0;
    for (const Operation& operation : kOperations) {
        for (const com::FaultMode mode : {com::FaultMode::FailOne, com::FaultMode::FailFrom}) {
            SCOPED_TRACE(std::string(operation.name) + ", " + NameOf(mode));
            const uint64_t attempts = FailEachAllocation(operation, mode);
            std::cout << operation.name << ", " << NameOf(mode) << ": " << attempts - 1 << " allocations failed\n";
            points += attempts;
        }
    }
    std::cout << points << " injection points tried\n";
}

// A batch that needs memory at many points: new strings that fill blocks of
// text, a few longer than any block, growths of the table, and strings
// present before it or repeated within it that need none.
std::vector<std::string> HungryBatch() {
    std::vector<std::string> strings;
    for (int i = 0; i < 400; ++i) {
        strings.push_back("batch " + std::to_string(i) + std::string(size_t(i % 7) * 40, '\x9C'));
        if (i % 50 == 7) strings.push_back("k" + std::to_string(i % 30));  // present before the batch
        if (i % 50 == 9) strings.push_back(strings[size_t(i) / 2]);         // repeated within it
        if (i % 100 == 60) strings.push_back(std::string(70000, char('A' + i / 100)));
    }
    return strings;
}

// What AddMany leaves, as single AddBytes from the same start give it.
struct BatchOutcome {
    BagInspector::Snapshot bag;
    std::vector<int32_t> indices;
    int64_t allocated;  // live allocations made since the start
};

BatchOutcome SingleCallsOutcome(const std::vector<std::string>& strings, std::size_t first) {
    const int64_t liveAtStart = com::CurrentAllocations().live;
    Scene scene;
    BatchBagOf(scene, 30);
    BatchOutcome outcome{{}, std::vector<int32_t>(strings.size(), -1), 0};
    for (std::size_t i = 0; i < first; ++i)
        outcome.indices[i] = scene.batch->AddBytes(strings[i].data(), int32_t(strings[i].size()));
    outcome.bag = BagInspector(scene.bag.get()).Take();
    outcome.allocated = com::CurrentAllocations().live - liveAtStart;
    return outcome;
}

void ExpectSame(const BatchOutcome& actual, const BatchOutcome& expected) {
    EXPECT_TRUE(actual.bag == expected.bag) << "the bag differs";
    EXPECT_EQ(actual.indices, expected.indices);
    EXPECT_EQ(actual.allocated, expected.allocated) << "allocations differ";
}

// Out of memory at string k of a batch: strings before k stored and
// answered, the rest answered -1, the bag as k single calls leave it, and
// the rest of the batch goes in once memory is there again.
TEST_F(FaultInjection, EveryAllocationOfABatch) {
    const com::ScopedRandomSource sameKey(&FixedRandomBytes);
    const std::vector<std::string> strings = HungryBatch();
    const PackedBatch batch(strings);
    const BatchOutcome whole = SingleCallsOutcome(strings, strings.size());
    for (const com::FaultMode mode : {com::FaultMode::FailOne, com::FaultMode::FailFrom}) {
        uint64_t nth = 1;
        for (;; ++nth) {
            SCOPED_TRACE(std::string(NameOf(mode)) + ", allocation " + std::to_string(nth));
            const int64_t liveAtStart = Live();
            Scene scene;
            BatchBagOf(scene, 30);
            std::vector<int32_t> indices(strings.size(), 0x5A5A);
            int32_t answered;
            bool fired;
            {
                com::ScopedFault fault(mode, nth);
                answered = scene.batch->AddMany(batch.bytes.data(), batch.lengths.data(), batch.count(), indices.data());
                fired = fault.Fired();
            }
            if (!fired) {
                EXPECT_EQ(answered, batch.count());
                break;
            }
            ASSERT_GE(answered, 0);
            ASSERT_LT(answered, batch.count()) << "a fault fired, yet every string was stored";
            const auto k = static_cast<std::size_t>(answered);
            BatchOutcome failed{BagInspector(scene.bag.get()).Take(), indices, Live() - liveAtStart};
            ExpectSame(failed, SingleCallsOutcome(strings, k));
            ExpectSoundObjects(scene);

            const int32_t rest = batch.count() - answered;
            std::size_t restOffset = 0;
            for (std::size_t i = 0; i < k; ++i) restOffset += strings[i].size();
            ASSERT_EQ(scene.batch->AddMany(batch.bytes.data() + restOffset, batch.lengths.data() + k, rest,
                                           indices.data() + k),
                      rest);
            ExpectSame({BagInspector(scene.bag.get()).Take(), indices, Live() - liveAtStart}, whole);
            if (testing::Test::HasFatalFailure() || nth > 1000) {
                ADD_FAILURE() << "gave up";
                break;
            }
        }
        std::cout << "AddMany of " << strings.size() << " strings, " << NameOf(mode) << ": " << nth - 1
                  << " allocations failed\n";
    }
}

}  // namespace
