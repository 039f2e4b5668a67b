// The layout check, the inspector's one part that needs gtest.
#include "shared/BagInspector.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// Settles the sizes first, since the two later checks use ItemCount and BucketSlots as limits.
// Records come before chains because the chain walk reads records through their handles and relies
// on them being sound.
testing::AssertionResult BagInspector::HasValidLayout() const {
    const int32_t size = TableSize();
    const int32_t count = ItemCount();
    if (size < 53) return testing::AssertionFailure() << "TableSize " << size << " below 53";
    if (count < 0 || count > size) return testing::AssertionFailure() << "ItemCount " << count << " outside 0.." << size;
    if (BucketSlots() != static_cast<uint32_t>(size))
        return testing::AssertionFailure() << BucketSlots() << " buckets for TableSize " << size;
    // Rounds up to whole pages: no strings need 0 pages, the first string needs 1, and one string
    // more than a page's slots needs 2. Spare pages pass the test below.
    const std::size_t pagesNeeded = (static_cast<std::size_t>(count) + RecordDirectory::kPageSlots - 1) >> RecordDirectory::kPageBits;
    if (DirectoryPages() < pagesNeeded)
        return testing::AssertionFailure() << DirectoryPages() << " directory pages for ItemCount " << count;
    if (testing::AssertionResult records = RecordsMatchTheDirectory(); !records) return records;
    return ChainsHoldEveryString();
}

// One record per stored string, each 4-aligned inside its block where the
// directory says; the records of one block in index order.
testing::AssertionResult BagInspector::RecordsMatchTheDirectory() const {
    const int32_t count = ItemCount();
    // Marks indices already met, so a repeat is caught even when its two records lie in different
    // blocks.
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    int32_t records = 0;
    std::size_t block = 0;
    int32_t previous = -1;  // the index of the record before in the same block
    testing::AssertionResult hold = testing::AssertionSuccess();
    bag_->Texts.ForEach([&](const TextRecord& record, RecordPlace place) {
        ++records;
        const int32_t i = record.Index();
        // Order is asked for only within a block. Block 0 holding 0, 1, 4 and block 1 holding 2, 3
        // passes, because previous goes back to -1 at the change of block.
        if (place.block != block) previous = -1;
        block = place.block;
        // The walk cannot be cut short from here, so later records are skipped to keep the first
        // failure's message.
        if (!hold) return;
        // Has to be the first test, as the next one uses i as a subscript into seen, which does
        // not check its range.
        if (i < 0 || i >= count) {
            hold = testing::AssertionFailure() << "a record of block " << place.block << " names index " << i
                                               << " of ItemCount " << count;
        } else if (seen[static_cast<std::size_t>(i)]) {
            hold = testing::AssertionFailure() << "two records name index " << i;
        } else if (i <= previous) {
            hold = testing::AssertionFailure() << "record " << i << " after record " << previous << " in block " << place.block;
        } else if (place.unit == 0 || place.unit > kUnitMask) {
            hold = testing::AssertionFailure() << "record " << i << " at unit " << place.unit;
        } else if (reinterpret_cast<uintptr_t>(&record) % alignof(TextRecord) != 0) {
            hold = testing::AssertionFailure() << "record " << i << " not aligned";
        } else if (record.Packed() != TextRecord::Packs(record.Length(), i)) {
            // Whether a record is packed must follow from its length and index alone, as Packs
            // decides; the other form fails even if its text reads correctly.
            hold = testing::AssertionFailure() << "record " << i << " of " << record.Length() << " bytes "
                                               << (record.Packed() ? "packed" : "not packed");
        } else if (!(bag_->Directory.PlaceOf(i) == place)) {
            const RecordPlace named = bag_->Directory.PlaceOf(i);
            hold = testing::AssertionFailure() << "directory slot " << i << " names block " << named.block << " unit "
                                               << named.unit << ", the record lies at block " << place.block << " unit "
                                               << place.unit;
        } else {
            // Reached only by a record that passed every test above.
            seen[static_cast<std::size_t>(i)] = true;
            previous = i;
        }
    });
    if (!hold) return hold;
    // The indices are in range and distinct by now, so an equal count means each index from 0 to
    // count - 1 has its record.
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
        // Starting at count lets one comparison check the range and the falling order. It also
        // bounds the walk: a chain that loops back must repeat or raise an index, and fails there.
        int32_t previous = count;
        uint8_t marks = 0;
        for (RecordHandle handle = bag_->Buckets.HeadOf(b); handle != kNoRecord;) {
            RecordPlace place;
            // A located handle is looked up among the blocks before At follows it, so a stray
            // handle is reported instead of being read as a record. The place found is not used
            // further.
            if (IsLocated(handle) && !bag_->Texts.FindLocated(handle, place))
                return testing::AssertionFailure() << "bucket " << b << " chain names handle " << handle
                                                   << ", a record of none of the " << TextBlocks() << " blocks";
            // The two kinds of handle give their index differently: a located one through the
            // record it points at, the other from the handle itself.
            const int32_t i = IsLocated(handle) ? bag_->Texts.At(handle).Index() : IndexOf(handle);
            if (i < 0 || i >= previous)
                return testing::AssertionFailure() << "bucket " << b << " chain steps to " << i << " after " << previous;
            // The right index is not enough: the handle must also be of the kind expected for that
            // string. This comes after the range test, so ExpectedHandle is asked only about
            // stored strings.
            if (handle != ExpectedHandle(i))
                return testing::AssertionFailure() << "string " << i << " is named by handle " << handle << ", not "
                                                   << ExpectedHandle(i);
            const TextRecord& record = bag_->RecordOf(handle);
            // Worked out afresh from the text with the bag's present Spread, so a string left on a
            // chain that an earlier Spread picked is found by the next test.
            const uint32_t spread = bag_->Spread.Of(record.Text());
            if (bag_->Buckets.BucketOf(spread) != b)
                return testing::AssertionFailure() << "string " << i << " is on the chain of bucket " << b
                                                   << ", its spread picks " << bag_->Buckets.BucketOf(spread);
            if (!reached.insert(i).second) return testing::AssertionFailure() << "string " << i << " reached twice";
            if (!texts.insert(record.Text()).second)
                return testing::AssertionFailure() << "string " << i << " repeats a stored string";
            marks |= BucketIndex::MarkOf(spread);
            previous = i;
            // The loop header has no step of its own; the walk moves on here, after the record has
            // passed its tests.
            handle = record.next;
        }
        // Marks beyond those the chain needs are allowed; a missing one fails.
        if ((bag_->Buckets.MarksOf(b) & marks) != marks)
            return testing::AssertionFailure() << "bucket " << b << " marks " << int{bag_->Buckets.MarksOf(b)}
                                               << " lack " << int{marks};
    }
    // Catches strings that have a sound record but hang on no chain, which the walk itself cannot
    // notice.
    if (reached.size() != static_cast<std::size_t>(count))
        return testing::AssertionFailure() << reached.size() << " strings on chains, " << count << " stored";
    return testing::AssertionSuccess();
}
