// The entry directory on its own: every slot finds its own entry through its
// slab as the table grows, entries keep their slots across growth, and Renew
// and ReleaseAll leave exactly the allocations they should.
#include "abi/ScopedFault.h"
#include "core/EntryTable.h"
#include "support/TestSupport.h"

#include <set>
#include <vector>

namespace {

struct Growth {
    const char* name;
    // The table sizes one after the other; each growth to size T holds slots
    // 0 .. T, as the bag's does, its new slab taking the old top slot on.
    std::vector<uint32_t> sizes;
};

std::vector<uint32_t> OneSlotAtATime() {
    std::vector<uint32_t> sizes;
    for (uint32_t size = 1; size <= EntryTable::kMaxSlabs; ++size) sizes.push_back(size);
    return sizes;
}

const Growth kGrowths[] = {
    {"along the ladder", {53, 97, 193, 389, 769, 1543, 3079, 6151, 12289}},
    {"one slot at a time up to the slab limit", OneSlotAtATime()},
    {"mixed", {53, 54, 97, 98, 1000, 1001, 5000, 5002, 40000}},
};

class EntryTableTest : public LeakCheckedTest {
protected:
    // Grows table to size + 1 slots from its present length.
    static void GrowTo(EntryTable& table, uint32_t size) {
        const uint32_t first = table.length() == 0 ? 0 : table.length() - 1;
        ASSERT_TRUE(table.CanGrow()) << "at " << table.length() << " slots";
        EntryTable::Slab* slab = EntryTable::Slab::Make(size + 1 - first);
        ASSERT_NE(slab, nullptr);
        table.Grow(slab, first);
        ASSERT_EQ(table.length(), size + 1);
    }

    // The first slot of every growth of sizes, in order.
    static std::vector<uint32_t> FirstSlots(const std::vector<uint32_t>& sizes) {
        std::vector<uint32_t> firsts = {0};
        for (std::size_t k = 0; k + 1 < sizes.size(); ++k) firsts.push_back(sizes[k]);
        return firsts;
    }

    // Every slot holds an entry of its own, at its place in one slab that
    // holds the whole slot range of its growth and nothing else.
    static void ExpectOwnEntries(const EntryTable& table, const std::vector<uint32_t>& firsts) {
        std::set<const cBagEntry*> seen;
        std::set<const EntryTable::Slab*> slabs;
        for (std::size_t k = 0; k < firsts.size(); ++k) {
            const uint32_t end = k + 1 < firsts.size() ? firsts[k + 1] : table.length();
            const EntryTable::Slab* slab = EntryTable::Slab::Of(table[firsts[k]]);
            ASSERT_TRUE(slabs.insert(slab).second) << "growth " << k << " shares a slab";
            for (uint32_t slot = firsts[k]; slot < end; ++slot) {
                const cBagEntry* entry = table[slot];
                ASSERT_TRUE(seen.insert(entry).second) << "slot " << slot << " shares its entry";
                ASSERT_EQ(EntryTable::Slab::Of(entry), slab) << "slot " << slot << " outside the slab of its growth";
                ASSERT_EQ(slab->At(slot - firsts[k]), entry) << "slot " << slot << " not at its place";
            }
        }
    }

    // Marks every entry with its slot, through the entry's own slots.
    static void Mark(EntryTable& table) {
        for (uint32_t slot = 0; slot < table.length(); ++slot) table[slot]->put_Hash(static_cast<int32_t>(slot) + 1);
    }
};

TEST_F(EntryTableTest, EverySlotFindsItsOwnEntryAsTheTableGrows) {
    for (const Growth& growth : kGrowths) {
        SCOPED_TRACE(growth.name);
        EntryTable table;
        std::vector<uint32_t> sizes;
        for (const uint32_t size : growth.sizes) {
            SCOPED_TRACE(size);
            sizes.push_back(size);
            const uint32_t kept = table.length() == 0 ? 0 : table.length() - 1;
            std::vector<const cBagEntry*> before;
            for (uint32_t slot = 0; slot < kept; ++slot) before.push_back(table[slot]);
            GrowTo(table, size);
            ExpectOwnEntries(table, FirstSlots(sizes));
            for (uint32_t slot = 0; slot < kept; ++slot)
                ASSERT_EQ(table[slot], before[slot]) << "slot " << slot << " changed its entry";
            for (uint32_t slot = kept; slot < table.length(); ++slot)
                ASSERT_EQ(table[slot]->get_Hash(), 0) << "slot " << slot << " is not fresh";
            Mark(table);
            if (HasFatalFailure()) return;
        }
        for (uint32_t slot = 0; slot < table.length(); ++slot)
            ASSERT_EQ(table[slot]->get_Hash(), static_cast<int32_t>(slot) + 1) << "slot " << slot;
    }
}

TEST_F(EntryTableTest, TheSlabLimitStopsGrowth) {
    EntryTable table;
    for (const uint32_t size : OneSlotAtATime()) GrowTo(table, size);
    EXPECT_FALSE(table.CanGrow());
}

// One allocation per slab, before and after renewing, with or without
// memory for the new slabs; every renewed entry fresh, the others untouched.
TEST_F(EntryTableTest, RenewAndReleaseAllKeepTheCountsRight) {
    const int64_t start = Live();
    for (const Growth& growth : kGrowths) {
        for (const com::FaultMode mode : {com::FaultMode::None, com::FaultMode::FailFrom}) {
            SCOPED_TRACE(testing::Message() << growth.name << (mode == com::FaultMode::None ? "" : ", no memory"));
            {
                EntryTable table;
                for (const uint32_t size : growth.sizes) GrowTo(table, size);
                const int64_t slabs = Live() - start;
                EXPECT_EQ(slabs, static_cast<int64_t>(growth.sizes.size()));
                for (const uint32_t last : {0u, growth.sizes.front() + 1, table.length() / 2, table.length() - 1}) {
                    SCOPED_TRACE(testing::Message() << "renew up to " << last);
                    Mark(table);
                    {
                        const com::ScopedFault fault(mode, 1);  // None arms nothing
                        table.Renew(last);
                    }
                    EXPECT_EQ(Live() - start, slabs);
                    ExpectOwnEntries(table, FirstSlots(growth.sizes));
                    for (uint32_t slot = 0; slot <= last; ++slot)
                        ASSERT_EQ(table[slot]->get_Hash(), 0) << "slot " << slot << " not renewed";
                    // Renewing goes by whole slabs; beyond the one that holds
                    // last, every entry keeps its mark.
                    ASSERT_EQ(table[table.length() - 1]->get_Hash(),
                              last >= growth.sizes[growth.sizes.size() - 2] ? 0 : static_cast<int32_t>(table.length()))
                        << "top slot";
                }
                table.ReleaseAll();
                EXPECT_EQ(Live(), start);
                EXPECT_EQ(table.length(), 0u);
                GrowTo(table, 53);
                ExpectOwnEntries(table, {0});
            }
            EXPECT_EQ(Live(), start);
        }
    }
}

}  // namespace
