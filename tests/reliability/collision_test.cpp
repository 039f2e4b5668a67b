// Thousands of distinct strings crafted to share one chain under the
// unkeyed spread: the bag answers every one correctly, and once an Add has
// to walk a long chain it moves to a keyed hash under a key of its own, after
// which the same keys spread like random ones. Without random bytes it stays
// on the one chain and still answers correctly. Keys that share only
// HashText keep their own indices too, spread over the table.
#include "abi/RandomSource.h"
#include "core/Spread.h"
#include "entry/HashText.h"
#include "reliability/CollidingKeys.h"
#include "support/BagInspector.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kBlocks = 13;
constexpr uint32_t kPatterns = 6000;  // of the 8192 that 13 blocks give

class Collisions : public LeakCheckedTest {};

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

// The Add that reads more than the fair number of records switches, no
// Add before it.
TEST_F(Collisions, TheSwitchComesWithTheFirstAddThatWalksTooFar) {
    // A key drawn afresh each run would make the chain bound below hold only
    // most of the time.
    const com::ScopedRandomSource fixed(&FixedBytes);
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(40);
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const BagInspector inspect(bag.get());
    const auto fair = static_cast<int32_t>(cTermhoard::kLongestFairWalk);
    for (int32_t i = 0; i <= fair; ++i) {
        ASSERT_EQ(bag->Add(keys[i].address()), i);
        ASSERT_FALSE(inspect.Keyed()) << "after " << i + 1 << " keys";
    }
    EXPECT_EQ(inspect.ChainLength(inspect.BucketOf(keys[0].bytes())), fair + 1);
    // Present keys walk the chain too, but change nothing.
    EXPECT_EQ(bag->Add(keys[0].address()), 0);
    EXPECT_FALSE(inspect.Keyed());
    ASSERT_EQ(bag->Add(keys[fair + 1].address()), fair + 1);
    EXPECT_TRUE(inspect.Keyed());
    EXPECT_VALID_LAYOUT(bag.get());
    for (int32_t i = 0; i <= fair + 1; ++i) ASSERT_EQ(bag->Find(keys[i].address()), i);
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

TEST_F(Collisions, ABagThatGotNoKeyTriesAgainAtTheNextLongWalk) {
    const std::vector<com::UniqueString> keys = SpreadCollidingHandles(60);
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const BagInspector inspect(bag.get());
    {
        const com::ScopedRandomSource none(&NoRandomBytes);
        for (int32_t i = 0; i < 50; ++i) ASSERT_EQ(bag->Add(keys[i].address()), i);
        EXPECT_FALSE(inspect.Keyed());
    }
    ASSERT_EQ(bag->Add(keys[50].address()), 50);
    EXPECT_TRUE(inspect.Keyed());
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

}  // namespace
