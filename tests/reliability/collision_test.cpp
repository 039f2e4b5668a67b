// Thousands of distinct strings crafted to share one chain under the
// unkeyed spread: the bag answers every one correctly, and once an Add has
// to walk a long chain it moves to a keyed hash under a key of its own, after
// which the same keys spread like random ones. Without random bytes it stays
// on the one chain and still answers correctly. Keys that share only
// HashText keep their own indices too, spread over the table.
#include "abi/RandomSource.h"
#include "core/Spread.h"
#include "entry/HashText.h"
#include "shared/BagInspector.h"
#include "shared/CollidingKeys.h"
#include "shared/KeySet.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kBlocks = 13;
constexpr uint32_t kPatterns = 6000;  // of the 8192 that 13 blocks give

class Collisions : public LeakCheckedTest {};

#ifdef _WIN32
const char* const kWordList = "Z:\\usr\\share\\dict\\american-english";
#else
const char* const kWordList = "/usr/share/dict/american-english";
#endif

bool NoRandomBytes(void*, std::size_t) { return false; }
// The same key every time, so two bags can be compared.
bool FixedBytes(void* bytes, std::size_t count) {
    std::memset(bytes, 0x5A, count);
    return true;
}
bool OtherFixedBytes(void* bytes, std::size_t count) {
    std::memset(bytes, 0xA5, count);
    return true;
}

std::vector<com::UniqueString> SpreadCollidingHandles(uint32_t count) {
    std::vector<com::UniqueString> keys;
    for (uint32_t pattern = 0; pattern < count; ++pattern)
        keys.push_back(MakeString(SpreadCollidingKey(pattern, kBlocks)));
    return keys;
}

int32_t LongestChain(const BagInspector& inspect) {
    int32_t longest = 0;
    for (uint32_t b = 0; b < inspect.BucketSlots(); ++b) longest = std::max(longest, inspect.ChainLength(b));
    return longest;
}

// Even keys are stored, odd ones stay out; every answer is checked.
com::InterfacePtr<iTermhoard> StoreAndFindEvenKeys(const std::vector<com::UniqueString>& keys) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const auto stored = static_cast<int32_t>(keys.size() / 2);
    for (int32_t i = 0; i < stored; ++i) EXPECT_EQ(bag->Add(keys[2 * i].address()), i);
    EXPECT_EQ(bag->Count(), stored);
    EXPECT_VALID_LAYOUT(bag.get());

    for (int32_t i = 0; i < stored; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bag->Find(keys[2 * i].address()), i);
        EXPECT_EQ(bag->Add(keys[2 * i].address()), i);
        EXPECT_EQ(TakeBytes(bag->Item(&i)), keys[2 * i].bytes());
        EXPECT_EQ(bag->Find(keys[2 * i + 1].address()), -1);
        if (i % 16 == 0) {
            EXPECT_EQ(bag->Contains(keys[2 * i + 1].address()), 0);
        }
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(bag->Count(), stored);
    return bag;
}

TEST_F(Collisions, TheKeysShareOneUnkeyedSpread) {
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(kPatterns);
    const uint32_t spread = SpreadOf(keys[0].bytes());
    for (const com::UniqueString& key : keys) ASSERT_EQ(SpreadOf(key.bytes()), spread) << "not a collision";
}

// Under one fixed key, since the bound on reads per hit holds for most keys,
// not for every one a run may draw.
TEST_F(Collisions, CraftedKeysMoveTheBagToItsKeyedHashAndSpreadThere) {
    const com::ScopedRandomSource fixed(&FixedBytes);
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(kPatterns);
    com::InterfacePtr<iTermhoard> bag = StoreAndFindEvenKeys(keys);
    const BagInspector inspect(bag.get());
    EXPECT_TRUE(inspect.Keyed());
    EXPECT_LE(LongestChain(inspect), 10);
    EXPECT_LE(inspect.MeanReadsPerHit(), 1.5);
}

// A flood on one chain switches within a few Adds: each new string's walk
// reads every record before it, so the waste grows with the square of the
// chain while the budget's bound (w * kWalkUnits + kCapacity over w walks)
// grows with the count; short keys pass it before 25 Adds.
TEST_F(Collisions, AFloodOnOneChainSwitchesWithinAFewAdds) {
    // A key drawn afresh each run would make the chain bound below hold only
    // most of the time.
    const com::ScopedRandomSource fixed(&FixedBytes);
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(40);
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const BagInspector inspect(bag.get());
    int32_t added = 0;
    while (added < 40 && !inspect.Keyed()) {
        ASSERT_EQ(bag->Add(keys[added].address()), added);
        ++added;
    }
    EXPECT_LE(added, 25) << "Adds of one chain before the switch";
    EXPECT_VALID_LAYOUT(bag.get());
    for (int32_t i = 0; i < added; ++i) ASSERT_EQ(bag->Find(keys[i].address()), i);
    // Clear keeps the key: the same flood finds a keyed bag.
    bag->Clear();
    EXPECT_TRUE(inspect.Keyed());
    for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(bag->Add(keys[i].address()), i);
    EXPECT_LE(LongestChain(inspect), 6);
    EXPECT_VALID_LAYOUT(bag.get());
}

TEST_F(Collisions, WithoutRandomBytesTheBagStaysOnOneChainAndAnswersRight) {
    const com::ScopedRandomSource none(&NoRandomBytes);
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(kPatterns);
    com::InterfacePtr<iTermhoard> bag = StoreAndFindEvenKeys(keys);
    const BagInspector inspect(bag.get());
    EXPECT_FALSE(inspect.Keyed());
    EXPECT_EQ(inspect.ChainLength(inspect.BucketOf(keys[0].bytes())), static_cast<int32_t>(kPatterns / 2));
}

// Denied a key, the bag stays unkeyed, and tries again once its walks have
// wasted as much once more.
TEST_F(Collisions, ABagThatGotNoKeyTriesAgainLater) {
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(80);
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const BagInspector inspect(bag.get());
    {
        const com::ScopedRandomSource none(&NoRandomBytes);
        for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(bag->Add(keys[i].address()), i);
        EXPECT_FALSE(inspect.Keyed());
    }
    int32_t added = 40;
    while (added < 80 && !inspect.Keyed()) {
        ASSERT_EQ(bag->Add(keys[added].address()), added);
        ++added;
    }
    EXPECT_TRUE(inspect.Keyed()) << "after " << added << " Adds";
    EXPECT_VALID_LAYOUT(bag.get());
}

// The chains follow the key the source gives: the same key, the same layout.
TEST_F(Collisions, TheKeyedLayoutFollowsTheKeyFromTheSource) {
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(300);
    const auto layoutUnder = [&](com::RandomSource source) {
        const com::ScopedRandomSource fixed(source);
        com::InterfacePtr<iTermhoard> bag = MakeBag();
        for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(bag->Add(keys[i].address()), i);
        EXPECT_VALID_LAYOUT(bag.get());
        return BagInspector(bag.get()).Take();
    };
    const BagInspector::Snapshot first = layoutUnder(&FixedBytes);
    EXPECT_TRUE(first.keyed);
    EXPECT_TRUE(first == layoutUnder(&FixedBytes)) << "the same key gave another layout";
    EXPECT_FALSE(first == layoutUnder(&OtherFixedBytes)) << "another key gave the same layout";
}

TEST_F(Collisions, KeysWithOneHashTextKeepTheirIndices) {
    std::vector<com::UniqueString> keys;
    for (uint32_t pattern = 0; pattern < kPatterns; ++pattern)
        keys.push_back(MakeString(CollidingKey(pattern, kBlocks, "p\0"s)));
    const int32_t hash = HashText(keys[0].bytes());
    for (const com::UniqueString& key : keys) ASSERT_EQ(HashText(key.bytes()), hash) << "not a collision";
    com::InterfacePtr<iTermhoard> bag = StoreAndFindEvenKeys(keys);
    const BagInspector inspect(bag.get());
    EXPECT_FALSE(inspect.Keyed());
    EXPECT_LE(LongestChain(inspect), 10);
}

// Keys alike but for their last 8 bytes, in groups of one spread each, the
// groups aimed at buckets apart at every rung: key k of group g.
std::string AimedKey(uint32_t group, uint32_t k, uint32_t groupSize, std::size_t length) {
    return KeyOfSpread(std::string(length - 8, 'q'), group * groupSize + k, SpreadApart(group));
}

std::vector<com::UniqueString> AimedGroups(uint32_t groups, uint32_t groupSize, std::size_t length) {
    std::vector<com::UniqueString> keys;
    for (uint32_t g = 0; g < groups; ++g)
        for (uint32_t k = 0; k < groupSize; ++k) keys.push_back(MakeString(AimedKey(g, k, groupSize, length)));
    return keys;
}

TEST_F(Collisions, AimedKeysHaveTheirSpreadAndAreAlikeButForTheirEnd) {
    for (uint32_t g = 0; g < 64; ++g) {
        const std::string key = AimedKey(g, 5, 24, 128);
        ASSERT_EQ(SpreadOf(key), SpreadApart(g)) << "group " << g;
        ASSERT_EQ(key.size(), 128u);
        ASSERT_EQ(key.substr(0, 120), AimedKey(0, 0, 24, 128).substr(0, 120));
    }
}

// Groups of at most 24 strings, at buckets that never meet: no walk reads
// more than its group, yet every new string is compared in full with every
// other of its group. The waste of all the
// walks together switches the bag within a few groups, however small or long
// its keys.
TEST_F(Collisions, GroupsAimedApartSwitchTheBag) {
    const com::ScopedRandomSource fixed(&FixedBytes);
    struct Pattern {
        uint32_t groupSize;
        std::size_t length;
        int32_t mostAddsBeforeTheSwitch;
    };
    const Pattern patterns[] = {{24, 128, 24}, {24, 16, 48}, {4, 128, 200}, {3, 128, 400}, {12, 16, 100}};
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(testing::Message() << "groups of " << pattern.groupSize << ", " << pattern.length << " bytes");
        const std::vector<com::UniqueString> keys = AimedGroups(1000 / pattern.groupSize, pattern.groupSize, pattern.length);
        {
            // Unkeyed for good, the pattern stays on chains no longer than a group.
            const com::ScopedRandomSource none(&NoRandomBytes);
            com::InterfacePtr<iTermhoard> bag = MakeBag();
            for (const com::UniqueString& key : keys) bag->Add(key.address());
            EXPECT_LE(LongestChain(BagInspector(bag.get())), static_cast<int32_t>(pattern.groupSize));
        }
        com::InterfacePtr<iTermhoard> bag = MakeBag();
        const BagInspector inspect(bag.get());
        int32_t added = 0;
        for (; added < static_cast<int32_t>(keys.size()) && !inspect.Keyed(); ++added)
            ASSERT_EQ(bag->Add(keys[added].address()), added);
        EXPECT_LE(added, pattern.mostAddsBeforeTheSwitch) << "Adds before the switch";
        for (int32_t i = added; i < static_cast<int32_t>(keys.size()); ++i) ASSERT_EQ(bag->Add(keys[i].address()), i);
        for (int32_t i = 0; i < static_cast<int32_t>(keys.size()); ++i) ASSERT_EQ(bag->Find(keys[i].address()), i);
        EXPECT_VALID_LAYOUT(bag.get());
    }
}

// Lookups spend the budget as Adds do. Adds that stay under it, groups of 6
// with enough cheap new strings between them to earn their waste back, leave
// chains of 6 alike keys; lookups of each group's deepest string through
// any slot that walks then switch the bag within a few calls.
TEST_F(Collisions, AFloodOfLookupsSwitchesTheBag) {
    const com::ScopedRandomSource fixed(&FixedBytes);
    constexpr uint32_t kGroupSize = 6;
    constexpr uint32_t kGroups = 40;
    constexpr int32_t kFillersPerGroup = 40;
    struct Lookup {
        const char* name;
        bool (*answers)(iTermhoard3* bag, const com::UniqueString& key, int32_t index);
    };
    const Lookup lookups[] = {
        {"Find", [](iTermhoard3* bag, const com::UniqueString& key, int32_t index) { return bag->Find(key.address()) == index; }},
        {"Contains", [](iTermhoard3* bag, const com::UniqueString& key, int32_t) { return bag->Contains(key.address()) == -1; }},
        {"Add of a present string", [](iTermhoard3* bag, const com::UniqueString& key, int32_t index) { return bag->Add(key.address()) == index; }},
        {"FindBytes", [](iTermhoard3* bag, const com::UniqueString& key, int32_t index) {
             return bag->FindBytes(key.bytes().data(), static_cast<int32_t>(key.bytes().size())) == index;
         }},
        {"ContainsBytes", [](iTermhoard3* bag, const com::UniqueString& key, int32_t) {
             return bag->ContainsBytes(key.bytes().data(), static_cast<int32_t>(key.bytes().size())) == -1;
         }},
        {"FindMany", [](iTermhoard3* bag, const com::UniqueString& key, int32_t index) {
             const int32_t length = static_cast<int32_t>(key.bytes().size());
             int32_t found = -2;
             return bag->FindMany(key.bytes().data(), &length, 1, &found) == 1 && found == index;
         }},
    };
    const std::vector<com::UniqueString> keys = AimedGroups(kGroups, kGroupSize, 128);
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        com::InterfacePtr<iTermhoard3> bag;
        ASSERT_EQ(MakeBag()->QueryInterface(IID_iTermhoard3, bag.put_void()), S_OK);
        const BagInspector inspect(bag.get());
        std::vector<int32_t> deepest;
        int32_t filler = 0;
        for (uint32_t g = 0; g < kGroups; ++g) {
            deepest.push_back(bag->Add(keys[g * kGroupSize].address()));
            for (uint32_t k = 1; k < kGroupSize; ++k) bag->Add(keys[g * kGroupSize + k].address());
            for (int32_t i = 0; i < kFillersPerGroup; ++i) bag->Add(MakeString("filler " + std::to_string(filler++)).address());
        }
        ASSERT_FALSE(inspect.Keyed()) << "the Adds alone switched the bag";
        int32_t calls = 0;
        for (; calls < 100 && !inspect.Keyed(); ++calls) {
            const uint32_t g = static_cast<uint32_t>(calls) % kGroups;
            ASSERT_TRUE(lookup.answers(bag.get(), keys[g * kGroupSize], deepest[g])) << "call " << calls;
        }
        EXPECT_LE(calls, 10) << "lookups before the switch";
        EXPECT_VALID_LAYOUT(bag.get());
        for (uint32_t g = 0; g < kGroups; ++g) ASSERT_TRUE(lookup.answers(bag.get(), keys[g * kGroupSize], deepest[g]));
    }
}

// Keys nobody steers never switch: every key set of the benchmark, words
// included, at several sizes, through each kind of call it times.
TEST_F(Collisions, KeysOfTheBenchmarkNeverSwitch) {
    const std::vector<std::string> words = ReadWordList(kWordList);
    ASSERT_FALSE(words.empty()) << "no words in " << kWordList;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{20000}, std::size_t{100000}}) {
        for (const std::string& kind : KeyKinds()) {
            SCOPED_TRACE(testing::Message() << kind << " at N = " << n);
            const KeySet keys = MakeKeySet(kind, n, words);
            com::InterfacePtr<iTermhoard2> bag;
            ASSERT_EQ(MakeBag()->QueryInterface(IID_iTermhoard2, bag.put_void()), S_OK);
            const BagInspector inspect(bag.get());
            const auto addBytes = [&](const std::string& key) { return bag->AddBytes(key.data(), static_cast<int32_t>(key.size())); };
            const auto findBytes = [&](const std::string& key) { return bag->FindBytes(key.data(), static_cast<int32_t>(key.size())); };
            for (const std::string& key : keys.present) addBytes(key);
            for (int round = 0; round < 2; ++round) {
                for (const uint32_t i : keys.lookupOrder) addBytes(keys.present[i]);
                for (const uint32_t i : keys.lookupOrder) findBytes(keys.present[i]);
                for (const uint32_t i : keys.missOrder) findBytes(keys.absent[i]);
            }
            bag->Clear();
            for (const std::string& key : keys.present) addBytes(key);
            EXPECT_FALSE(inspect.Keyed()) << "switched; budget left " << inspect.BudgetLeft();
            EXPECT_EQ(bag->Count(), static_cast<int32_t>(keys.present.size()));
        }
    }
}

}  // namespace
