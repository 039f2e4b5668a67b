// The layout check, the inspector's one part that needs gtest.
#include "support/BagInspector.h"

#include <gtest/gtest.h>

#include <set>

testing::AssertionResult BagInspector::HasValidLayout() const {
    const int32_t size = TableSize();
    const int32_t count = ItemCount();
    if (size < 53) return testing::AssertionFailure() << "TableSize " << size << " below 53";
    if (count < 0 || count > size) return testing::AssertionFailure() << "ItemCount " << count << " outside 0.." << size;
    if (DirectorySlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << DirectorySlots() << " directory slots for TableSize " << size;
    if (BucketSlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << BucketSlots() << " buckets for TableSize " << size;
    if (testing::AssertionResult records = RecordsMatchTheDirectory(); !records) return records;
    return ChainsHoldEveryString();
}

// One record per stored string, in index order, each where the directory says.
testing::AssertionResult BagInspector::RecordsMatchTheDirectory() const {
    const int32_t count = ItemCount();
    int32_t records = 0;
    testing::AssertionResult hold = testing::AssertionSuccess();
    bag_->Texts.ForEach([&](const TextRecord& record) {
        const int32_t i = records++;
        if (!hold) return;
        if (record.index != i) {
            hold = testing::AssertionFailure() << "record " << i << " names index " << record.index;
        } else if (i >= count) {
            hold = testing::AssertionFailure() << "record " << i << " beyond ItemCount " << count;
        } else if (bag_->Directory[static_cast<uint32_t>(i)] != &record) {
            hold = testing::AssertionFailure() << "directory slot " << i << " does not name record " << i;
        }
    });
    if (!hold) return hold;
    if (records != count) return testing::AssertionFailure() << records << " records for ItemCount " << count;
    return testing::AssertionSuccess();
}

// Every stored string once, on the chain of its own bucket, chains falling in
// index, marks covering them, no string twice.
testing::AssertionResult BagInspector::ChainsHoldEveryString() const {
    const int32_t count = ItemCount();
    std::set<int32_t> reached;
    std::set<std::string_view> texts;
    for (uint32_t b = 0; b < BucketSlots(); ++b) {
        int32_t previous = count;
        uint8_t marks = 0;
        for (const TextRecord* record = bag_->Buckets.HeadOf(b); record != nullptr; record = record->next) {
            const int32_t i = record->index;
            if (i < 0 || i >= previous)
                return testing::AssertionFailure() << "bucket " << b << " chain steps to " << i << " after " << previous;
            const uint32_t spread = bag_->Spread.Of(record->Text());
            if (bag_->Buckets.BucketOf(spread) != b)
                return testing::AssertionFailure() << "string " << i << " is on the chain of bucket " << b
                                                   << ", its spread picks " << bag_->Buckets.BucketOf(spread);
            if (!reached.insert(i).second) return testing::AssertionFailure() << "string " << i << " reached twice";
            if (!texts.insert(record->Text()).second)
                return testing::AssertionFailure() << "string " << i << " repeats a stored string";
            marks |= BucketIndex::MarkOf(spread);
            previous = i;
        }
        if ((bag_->Buckets.MarksOf(b) & marks) != marks)
            return testing::AssertionFailure() << "bucket " << b << " marks " << int{bag_->Buckets.MarksOf(b)}
                                               << " lack " << int{marks};
    }
    if (reached.size() != static_cast<std::size_t>(count))
        return testing::AssertionFailure() << reached.size() << " strings on chains, " << count << " stored";
    return testing::AssertionSuccess();
}

