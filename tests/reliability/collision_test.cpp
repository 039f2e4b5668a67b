// Thousands of distinct strings on one chain: every lookup still compares
// the bytes and finds each string's own index, and a string with the same
// hash that was never stored is not found.
#include "core/HashText.h"
#include "tests/reliability/CollidingKeys.h"
#include "tests/support/BagInspector.h"
#include "tests/support/TestSupport.h"

#include <vector>

namespace {

constexpr int kBlocks = 13;
constexpr uint32_t kPatterns = 6000;  // of the 8192 that 13 blocks give

class Collisions : public LeakCheckedTest {};

TEST_F(Collisions, KeysWithOneHashShareOneChainAndKeepTheirIndices) {
    // Even patterns are stored, odd ones stay out; all hash alike.
    std::vector<com::UniqueString> keys;
    for (uint32_t pattern = 0; pattern < kPatterns; ++pattern)
        keys.push_back(MakeString(CollidingKey(pattern, kBlocks, "p\0"s)));
    const int32_t hash = HashText(keys[0].bytes());
    for (const com::UniqueString& key : keys) ASSERT_EQ(HashText(key.bytes()), hash) << "not a collision";

    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const auto stored = static_cast<int32_t>(kPatterns / 2);
    for (int32_t i = 0; i < stored; ++i) ASSERT_EQ(bag->Add(keys[2 * i].address()), i);
    EXPECT_EQ(bag->Count(), stored);
    EXPECT_VALID_LAYOUT(bag.get());

    BagInspector inspect(bag.get());
    int32_t chainLength = 0;
    const uint32_t bucket = static_cast<uint32_t>(hash) % static_cast<uint32_t>(inspect.TableSize());
    for (int32_t i = inspect.Bucket(bucket) - 1; i != -1; i = inspect.Entry(i)->get_NextIndex()) ++chainLength;
    EXPECT_EQ(chainLength, stored);

    for (int32_t i = 0; i < stored; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(bag->Find(keys[2 * i].address()), i);
        ASSERT_EQ(bag->Add(keys[2 * i].address()), i);
        ASSERT_EQ(TakeBytes(bag->Item(&i)), keys[2 * i].bytes());
        ASSERT_EQ(bag->Find(keys[2 * i + 1].address()), -1);
        if (i % 16 == 0) {
            ASSERT_EQ(bag->Contains(keys[2 * i + 1].address()), 0);
        }
    }
    EXPECT_EQ(bag->Count(), stored);
}

}  // namespace
