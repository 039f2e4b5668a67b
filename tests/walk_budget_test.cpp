// The walk budget's promises, each stated here in the units a caller knows
// (records read in vain, bytes compared) and checked on real walks of a bag
// and on the budget shared by threads; a change of the budget's constants
// fails the promise it breaks, by name.
#include "abi/RandomSource.h"
#include "core/WalkBudget.h"
#include "shared/BagInspector.h"
#include "shared/CollidingKeys.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A record read in vain costs as much as this many bytes compared on it.
constexpr int64_t kBytesPerRecord = 32;
// Each walk may read this many records of short keys in vain for ever,
constexpr int64_t kRecordsAllowedPerWalk = 4;
// and a full balance holds this many more.
constexpr int64_t kRecordsInReserve = 128;

constexpr int64_t kAllowance = kRecordsAllowedPerWalk * kBytesPerRecord;
constexpr int64_t kReserve = kRecordsInReserve * kBytesPerRecord;
constexpr int kNever = 0;
constexpr int kLookupsWatched = 5000;

bool NoRandomBytes(void*, std::size_t) { return false; }

// The lookup, counted from 1 on a full balance, that switches a bag whose
// walks each waste this much: never when a walk wastes no more than it is
// allowed, else the first that takes the balance below zero.
int SwitchingLookup(int64_t wastePerLookup) {
    const int64_t excess = wastePerLookup - kAllowance;
    return excess <= 0 ? kNever : static_cast<int>(kReserve / excess + 1);
}

// depth keys of length bytes on one chain, alike but for their last 8
// bytes (the first word of those differs), the first of them added first
// and so the deepest; a full balance afterwards.
std::vector<com::UniqueString> ChainOf(iTermhoard* bag, int depth, std::size_t length) {
    std::vector<com::UniqueString> keys;
    for (int k = 0; k < depth; ++k) {
        keys.push_back(MakeString(KeyOfSpread(std::string(length - 8, 'q'), static_cast<uint32_t>(k), 0x12345678u)));
        EXPECT_EQ(bag->Add(keys.back().address()), k);
    }
    // Hits at the head waste nothing and earn: the balance is full again.
    for (int64_t i = 0; i < kReserve / kAllowance + 1; ++i) bag->Find(keys.back().address());
    return keys;
}

// The lookups of the deepest key, from 1, until the bag switches; kNever
// when it has not within kLookupsWatched.
int LookupsUntilTheSwitch(iTermhoard* bag, const com::UniqueString& deepest) {
    const BagInspector inspect(bag);
    for (int lookup = 1; lookup <= kLookupsWatched; ++lookup) {
        EXPECT_EQ(bag->Find(deepest.address()), 0);
        if (inspect.Keyed()) return lookup;
    }
    return kNever;
}

class WalkBudgetPromises : public LeakCheckedTest {};

TEST_F(WalkBudgetPromises, AStringLookedUpAloneDrainsTheBudgetOnlyWhenItsWalksWasteMoreThanTheyEarn) {
    struct Row {
        const char* promise;
        std::size_t length;  // of every key on the chain
        int depth;           // of the sought one, 1 at the head
    };
    const Row rows[] = {
        {"a hit at the head wastes nothing", 8, 1},
        {"short keys: four records in vain are allowed for ever", 8, 5},
        {"short keys: a fifth record in vain drains the reserve, one record a lookup", 8, 6},
        {"short keys: two records beyond drain it twice as fast", 8, 7},
        {"16-byte keys alike in 8: three records and their bytes are allowed", 16, 4},
        {"16-byte keys alike in 8: four records and their bytes drain it", 16, 5},
        {"128-byte keys alike in 120: the head costs nothing", 128, 1},
        {"128-byte keys alike in 120: one record in vain drains it", 128, 2},
        {"128-byte keys alike in 120: two records drain it faster", 128, 3},
    };
    const com::ScopedRandomSource fixed([](void* bytes, std::size_t count) {
        std::memset(bytes, 0x5A, count);
        return true;
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.promise);
        com::InterfacePtr<iTermhoard> bag = MakeBag();
        const std::vector<com::UniqueString> keys = ChainOf(bag.get(), row.depth, row.length);
        ASSERT_FALSE(BagInspector(bag.get()).Keyed()) << "the Adds switched the bag";
        const int64_t bytesComparedPerRecord = static_cast<int64_t>(row.length) - 8;
        const int64_t waste = (row.depth - 1) * (kBytesPerRecord + bytesComparedPerRecord);
        EXPECT_EQ(LookupsUntilTheSwitch(bag.get(), keys[0]), SwitchingLookup(waste))
            << "a lookup wasting " << waste << " byte units (" << kNever << ": never)";
    }
}

// Denied a key, the bag starts a full balance: the next try comes after as
// many lookups as the first.
TEST_F(WalkBudgetPromises, ABagDeniedAKeyTriesAgainAfterAFullBalanceMore) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    const std::vector<com::UniqueString> keys = ChainOf(bag.get(), 7, 8);
    const int expected = SwitchingLookup(6 * kBytesPerRecord);
    {
        const com::ScopedRandomSource none(&NoRandomBytes);
        for (int lookup = 1; lookup <= expected; ++lookup) ASSERT_EQ(bag->Find(keys[0].address()), 0);
        ASSERT_FALSE(BagInspector(bag.get()).Keyed());
    }
    EXPECT_EQ(LookupsUntilTheSwitch(bag.get(), keys[0]), expected);
}

// The bound holds over the walks of every thread together: threads whose
// walks each waste one record of short keys beyond the allowance switch the
// bag once they have read the reserve in vain between them, however their
// spends interleave; a walk that wastes no more than it earns changes
// nothing on a full balance.
TEST_F(WalkBudgetPromises, EveryThreadsWasteCountsAgainstOneBalance) {
    constexpr int kThreads = 8;
    struct Row {
        const char* promise;
        int64_t wastePerWalk;
        int walksPerThread;
        bool switches;
        bool staysFull;
    };
    const Row rows[] = {
        {"the reserve read in vain by all threads together switches", kAllowance + kBytesPerRecord,
         static_cast<int>(kRecordsInReserve / kThreads + 1), true, false},
        {"a little less does not", kAllowance + kBytesPerRecord, static_cast<int>(kRecordsInReserve / kThreads), false, false},
        {"walks that waste their allowance, however many, do not", kAllowance, 10000, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.promise);
        WalkBudget budget;
        std::atomic<int> switches{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                for (int w = 0; w < row.walksPerThread; ++w) {
                    if (budget.Spend(static_cast<std::size_t>(row.wastePerWalk))) ++switches;
                }
            });
        }
        go.store(true);
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(switches.load() > 0, row.switches) << "balance left " << budget.Balance();
        if (row.staysFull) {
            EXPECT_EQ(budget.Balance(), WalkBudget().Balance()) << "a full balance moved";
        }
    }
}

}  // namespace
