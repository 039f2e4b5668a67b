// Thousands of distinct strings on one chain: every lookup still compares
// the bytes and finds each string's own index, and a string of the same
// spread that was never stored is not found. Keys that share only HashText
// keep their own indices too, spread over the table.
#include "core/HashText.h"
#include "reliability/CollidingKeys.h"
#include "support/BagInspector.h"
#include "support/TestSupport.h"

#include <vector>

namespace {

constexpr int kBlocks = 13;
constexpr uint32_t kPatterns = 6000;  // of the 8192 that 13 blocks give

class Collisions : public LeakCheckedTest {};

// Even patterns are stored, odd ones stay out; answers how long the chain
// of the first key is.
int32_t StoreAndFindEvenPatterns(const std::vector<com::UniqueString>& keys) {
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
    const BagInspector inspect(bag.get());
    return inspect.ChainLength(inspect.BucketOf(keys[0].bytes()));
}

TEST_F(Collisions, KeysWithOneSpreadShareOneChainAndKeepTheirIndices) {
    std::vector<com::UniqueString> keys;
    for (uint32_t pattern = 0; pattern < kPatterns; ++pattern)
        keys.push_back(MakeString(SpreadCollidingKey(pattern, kBlocks)));
    const uint32_t spread = SpreadOf(keys[0].bytes());
    for (const com::UniqueString& key : keys) ASSERT_EQ(SpreadOf(key.bytes()), spread) << "not a collision";
    EXPECT_EQ(StoreAndFindEvenPatterns(keys), static_cast<int32_t>(kPatterns / 2));
}

TEST_F(Collisions, KeysWithOneHashTextKeepTheirIndices) {
    std::vector<com::UniqueString> keys;
    for (uint32_t pattern = 0; pattern < kPatterns; ++pattern)
        keys.push_back(MakeString(CollidingKey(pattern, kBlocks, "p\0"s)));
    const int32_t hash = HashText(keys[0].bytes());
    for (const com::UniqueString& key : keys) ASSERT_EQ(HashText(key.bytes()), hash) << "not a collision";
    EXPECT_LE(StoreAndFindEvenPatterns(keys), 10);
}


}  // namespace
