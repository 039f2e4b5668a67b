/*
 * Checks a bag's internal tables against each other and measures its chains, reading the bag's
 * members directly instead of asking through its interface. The layout check runs in stages that
 * lean on each other: first the sizes, then the entry slots, then the stored records, then the
 * bucket chains, stopping at the first stage that fails. The chain measures and the snapshot
 * verify nothing themselves, so their figures mean something only for a bag whose layout holds.
 */
#include "support/BagInspector.h"

#include "core/HashText.h"

#include <set>

testing::AssertionResult BagInspector::HasValidLayout() const {
    const int32_t size = TableSize();
    const int32_t count = ItemCount();
    if (size < 53) return testing::AssertionFailure() << "TableSize " << size << " below 53";
    // Must come before the loops below, which use both numbers as limits for Entry.
    if (count < 0 || count > size) return testing::AssertionFailure() << "ItemCount " << count << " outside 0.." << size;
    if (EntrySlots() != static_cast<uint32_t>(size) + 1)
        return testing::AssertionFailure() << EntrySlots() << " entry slots for TableSize " << size;
    if (BucketSlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << BucketSlots() << " buckets for TableSize " << size;

    // Runs to size inclusive because there is one more slot than TableSize. With count at most
    // size, that last slot is always held to the fresh state.
    for (int32_t i = 0; i <= size; ++i) {
        cBagEntry* entry = Entry(i);
        if (entry == nullptr) return testing::AssertionFailure() << "slot " << i << " holds no entry";
        // A fresh slot has next index 0, while a stored string at the end of its chain has -1.
        if (i >= count && (entry->get_Hash() != 0 || !entry->TextBytes().empty() || entry->get_NextIndex() != 0))
            return testing::AssertionFailure() << "slot " << i << " at or above ItemCount is not fresh";
        if (i < count && entry->get_Hash() != HashText(entry->TextBytes()))
            return testing::AssertionFailure() << "entry " << i << " has a stale hash";
    }

    // The records: one per stored string, in index order, each the text of its entry.
    int32_t records = 0;
    testing::AssertionResult recordsHold = testing::AssertionSuccess();
    bag_->Texts.ForEach([&](const TextRecord& record) {
        const int32_t i = records++;
        // ForEach gets no signal to stop, so after a failure the remaining records are only
        // counted and the first message is kept.
        if (!recordsHold) return;
        if (record.index != i) {
            recordsHold = testing::AssertionFailure() << "record " << i << " names index " << record.index;
        } else if (i >= count) {
            // Tested before the branches that call Entry(i), so a surplus record never asks for a
            // slot past the stored strings.
            recordsHold = testing::AssertionFailure() << "record " << i << " beyond ItemCount " << count;
        } else if (record.spread != SpreadOf(record.Text())) {
            recordsHold = testing::AssertionFailure() << "record " << i << " has a stale spread";
        } else if (Entry(i)->TextBytes().data() != record.Bytes() || Entry(i)->TextBytes() != record.Text()) {
            // Comparing the data pointers demands that the entry shows the record's own memory; an
            // equal copy elsewhere fails.
            recordsHold = testing::AssertionFailure() << "entry " << i << " does not show the bytes of its record";
        }
    });
    if (!recordsHold) return recordsHold;
    if (records != count) return testing::AssertionFailure() << records << " records for ItemCount " << count;

    std::set<int32_t> reached;
    std::set<std::string_view> texts;
    for (uint32_t b = 0; b < static_cast<uint32_t>(size); ++b) {
        // Starting at count makes one test cover both range and order. With count 5, a chain 4, 2,
        // 0 passes, while 4, 2, 2 fails at the third step. As the index must fall each time, even
        // a chain that loops ends the walk.
        int32_t previous = count;
        uint8_t marks = 0;
        for (const TextRecord* record = bag_->Buckets.HeadOf(b); record != nullptr; record = record->next) {
            const int32_t i = record->index;
            if (i < 0 || i >= previous)
                return testing::AssertionFailure() << "bucket " << b << " chain steps to " << i << " after " << previous;
            if (bag_->Buckets.BucketOf(record->spread) != b)
                return testing::AssertionFailure() << "string " << i << " is on the chain of bucket " << b;
            const int32_t next = record->next == nullptr ? -1 : record->next->index;
            if (Entry(i)->get_NextIndex() != next)
                return testing::AssertionFailure() << "entry " << i << " names " << Entry(i)->get_NextIndex()
                                                   << " as next, its record " << next;
            if (!reached.insert(i).second) return testing::AssertionFailure() << "string " << i << " reached twice";
            if (!texts.insert(record->Text()).second)
                return testing::AssertionFailure() << "string " << i << " repeats a stored string";
            marks |= BucketIndex::MarkOf(record->spread);
            previous = i;
        }
        // Only missing marks fail; extra bits in the bucket's marks are accepted.
        if ((bag_->Buckets.MarksOf(b) & marks) != marks)
            return testing::AssertionFailure() << "bucket " << b << " marks " << int{bag_->Buckets.MarksOf(b)}
                                               << " lack " << int{marks};
    }
    // The indices reached are distinct and below count, so equal sizes mean that no stored string
    // is off the chains.
    if (reached.size() != static_cast<std::size_t>(count))
        return testing::AssertionFailure() << reached.size() << " strings on chains, " << count << " stored";
    return testing::AssertionSuccess();
}

// Stops only at a null next, so it needs a chain without a loop, which HasValidLayout establishes.
int32_t BagInspector::ChainLength(uint32_t b) const {
    int32_t length = 0;
    for (const TextRecord* record = bag_->Buckets.HeadOf(b); record != nullptr; record = record->next) ++length;
    return length;
}

double BagInspector::MeanReadsPerHit() const {
    // The k-th string of a chain is found after reading k records.
    uint64_t reads = 0;
    for (uint32_t b = 0; b < BucketSlots(); ++b) {
        const uint64_t length = static_cast<uint64_t>(ChainLength(b));
        // Sums 1 + 2 + ... + length. Chains of 3 and 1 cost 6 + 1 = 7 reads for 4 strings, a mean
        // of 1.75.
        reads += length * (length + 1) / 2;
    }
    // An empty bag gives 0 instead of dividing by zero.
    return ItemCount() == 0 ? 0 : static_cast<double>(reads) / ItemCount();
}

BagInspector::Snapshot BagInspector::Take() const {
    Snapshot snapshot{TableSize(), {}, {}, {}};
    // Covers stored strings only, so position i in both lists is the string of index i; the fresh
    // slots above are left out.
    for (int32_t i = 0; i < ItemCount(); ++i) {
        snapshot.strings.emplace_back(Entry(i)->TextBytes());
        snapshot.nextIndices.push_back(Entry(i)->get_NextIndex());
    }
    for (uint32_t b = 0; b < static_cast<uint32_t>(TableSize()); ++b) snapshot.buckets.push_back(Bucket(b));
    return snapshot;
}
