#include "tests/support/BagInspector.h"

#include "core/HashText.h"

#include <set>

testing::AssertionResult BagInspector::HasValidLayout() const {
    const int32_t size = TableSize();
    const int32_t count = ItemCount();
    if (size < 53) return testing::AssertionFailure() << "TableSize " << size << " below 53";
    if (count < 0 || count > size) return testing::AssertionFailure() << "ItemCount " << count << " outside 0.." << size;
    if (EntrySlots() != static_cast<uint32_t>(size) + 1)
        return testing::AssertionFailure() << EntrySlots() << " entry slots for TableSize " << size;
    if (BucketSlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << BucketSlots() << " buckets for TableSize " << size;

    for (int32_t i = 0; i <= size; ++i) {
        cBagEntry* entry = Entry(i);
        if (entry == nullptr) return testing::AssertionFailure() << "slot " << i << " holds no entry";
        if (i >= count && (entry->get_Hash() != 0 || !entry->TextBytes().empty() || entry->get_NextIndex() != 0))
            return testing::AssertionFailure() << "slot " << i << " at or above ItemCount is not fresh";
        if (i < count && entry->get_Hash() != HashText(entry->TextBytes()))
            return testing::AssertionFailure() << "entry " << i << " has a stale hash";
    }

    std::set<int32_t> reached;
    std::set<std::string_view> texts;
    for (int32_t b = 0; b < size; ++b) {
        int32_t previous = count;
        for (int32_t i = Bucket(b) - 1; i != -1; i = Entry(i)->get_NextIndex()) {
            if (i < 0 || i >= previous)
                return testing::AssertionFailure() << "bucket " << b << " chain steps to " << i << " after " << previous;
            if (static_cast<uint32_t>(Entry(i)->get_Hash()) % static_cast<uint32_t>(size) != static_cast<uint32_t>(b))
                return testing::AssertionFailure() << "entry " << i << " is on the chain of bucket " << b;
            if (!reached.insert(i).second) return testing::AssertionFailure() << "entry " << i << " reached twice";
            if (!texts.insert(Entry(i)->TextBytes()).second)
                return testing::AssertionFailure() << "entry " << i << " repeats a stored string";
            previous = i;
        }
    }
    if (reached.size() != static_cast<std::size_t>(count))
        return testing::AssertionFailure() << reached.size() << " entries on chains, " << count << " stored";
    return testing::AssertionSuccess();
}

BagInspector::Snapshot BagInspector::Take() const {
    Snapshot snapshot{TableSize(), {}, {}, {}};
    for (int32_t i = 0; i < ItemCount(); ++i) {
        snapshot.strings.emplace_back(Entry(i)->TextBytes());
        snapshot.nextIndices.push_back(Entry(i)->get_NextIndex());
    }
    for (int32_t b = 0; b < TableSize(); ++b) snapshot.buckets.push_back(Bucket(b));
    return snapshot;
}
