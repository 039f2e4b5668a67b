// The layout check, the inspector's one part that needs gtest.
#include "shared/BagInspector.h"

#include <gtest/gtest.h>

#include <set>

testing::AssertionResult BagInspector::HasValidLayout() const {
    const int32_t size = TableSize();
    const int32_t count = ItemCount();
    if (size < 53) return testing::AssertionFailure() << "TableSize " << size << " below 53";
    if (count < 0 || count > size) return testing::AssertionFailure() << "ItemCount " << count << " outside 0.." << size;
    if (BucketSlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << BucketSlots() << " buckets for TableSize " << size;
    const std::size_t pagesNeeded = (static_cast<std::size_t>(count) + RecordDirectory::kPageSlots - 1) >> RecordDirectory::kPageBits;
    if (DirectoryPages() < pagesNeeded)
        return testing::AssertionFailure() << DirectoryPages() << " directory pages for ItemCount " << count;
    if (testing::AssertionResult records = RecordsMatchTheDirectory(); !records) return records;
    return ChainsHoldEveryString();
}

// One record per stored string, in index order block by block, each 4-aligned
// inside its block where the directory says.
testing::AssertionResult BagInspector::RecordsMatchTheDirectory() const {
    const int32_t count = ItemCount();
    int32_t records = 0;
    std::size_t lastBlock = 0;
    testing::AssertionResult hold = testing::AssertionSuccess();
    bag_->Texts.ForEach([&](const TextRecord& record, RecordPlace place) {
        const int32_t i = records++;
        if (!hold) return;
        if (record.index != i) {
            hold = testing::AssertionFailure() << "record " << i << " names index " << record.index;
        } else if (i >= count) {
            hold = testing::AssertionFailure() << "record " << i << " beyond ItemCount " << count;
        } else if (place.unit == 0 || place.unit > kUnitMask || place.block < lastBlock) {
            hold = testing::AssertionFailure() << "record " << i << " at block " << place.block << " unit " << place.unit
                                               << " after block " << lastBlock;
        } else if (reinterpret_cast<uintptr_t>(&record) % alignof(TextRecord) != 0) {
            hold = testing::AssertionFailure() << "record " << i << " not aligned";
        } else if (!(bag_->Directory.PlaceOf(i) == place)) {
            const RecordPlace named = bag_->Directory.PlaceOf(i);
            hold = testing::AssertionFailure() << "directory slot " << i << " names block " << named.block << " unit "
                                               << named.unit << ", the record lies at block " << place.block << " unit "
                                               << place.unit;
        }
        lastBlock = place.block;
    });
    if (!hold) return hold;
    if (records != count) return testing::AssertionFailure() << records << " records for ItemCount " << count;
    return testing::AssertionSuccess();
}

// Every stored string once, on the chain of its own bucket under the handle
// the bag gives it, chains falling in index, marks covering them, no string
// twice.
testing::AssertionResult BagInspector::ChainsHoldEveryString() const {
    const int32_t count = ItemCount();
    std::set<int32_t> reached;
    std::set<std::string_view> texts;
    for (uint32_t b = 0; b < BucketSlots(); ++b) {
        int32_t previous = count;
        uint8_t marks = 0;
        for (RecordHandle handle = bag_->Buckets.HeadOf(b); handle != kNoRecord;) {
            if (IsLocated(handle) && PlaceOf(handle).block >= TextBlocks())
                return testing::AssertionFailure() << "bucket " << b << " chain names block " << PlaceOf(handle).block
                                                   << " of " << TextBlocks();
            const int32_t i = IsLocated(handle) ? bag_->Texts.At(handle).index : IndexOf(handle);
            if (i < 0 || i >= previous)
                return testing::AssertionFailure() << "bucket " << b << " chain steps to " << i << " after " << previous;
            if (handle != ExpectedHandle(i))
                return testing::AssertionFailure() << "string " << i << " is named by handle " << handle << ", not "
                                                   << ExpectedHandle(i);
            const TextRecord& record = bag_->RecordOf(handle);
            const uint32_t spread = bag_->Spread.Of(record.Text());
            if (bag_->Buckets.BucketOf(spread) != b)
                return testing::AssertionFailure() << "string " << i << " is on the chain of bucket " << b
                                                   << ", its spread picks " << bag_->Buckets.BucketOf(spread);
            if (!reached.insert(i).second) return testing::AssertionFailure() << "string " << i << " reached twice";
            if (!texts.insert(record.Text()).second)
                return testing::AssertionFailure() << "string " << i << " repeats a stored string";
            marks |= BucketIndex::MarkOf(spread);
            previous = i;
            handle = record.next;
        }
        if ((bag_->Buckets.MarksOf(b) & marks) != marks)
            return testing::AssertionFailure() << "bucket " << b << " marks " << int{bag_->Buckets.MarksOf(b)}
                                               << " lack " << int{marks};
    }
    if (reached.size() != static_cast<std::size_t>(count))
        return testing::AssertionFailure() << reached.size() << " strings on chains, " << count << " stored";
    return testing::AssertionSuccess();
}
