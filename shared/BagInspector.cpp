/*
 * Walks a bag's directory, buckets and records to measure how its chains are laid out and what
 * finding a string costs. Items are reached by index through the directory, chains from a bucket's
 * head along next until kNoRecord. Take gathers strings, links and buckets into one snapshot.
 */
#include "shared/BagInspector.h"

RecordHandle BagInspector::ExpectedHandle(int32_t i) const {
    return bag_->Texts.HandleOf(bag_->Directory.PlaceOf(i), i);
}

int32_t BagInspector::NextIndex(int32_t i) const {
    const RecordHandle next = bag_->Texts.At(bag_->Directory.PlaceOf(i)).next;
    // Indices start at 0, so -1 can mark the chain's end.
    return next == kNoRecord ? -1 : bag_->RecordOf(next).Index();
}

int32_t BagInspector::IndexHandles() const {
    int32_t handles = 0;
    for (int32_t i = 0; i < ItemCount(); ++i) handles += IsLocated(ExpectedHandle(i)) ? 0 : 1;
    return handles;
}

int32_t BagInspector::ChainLength(uint32_t b) const {
    int32_t length = 0;
    for (RecordHandle handle = bag_->Buckets.HeadOf(b); handle != kNoRecord; handle = bag_->RecordOf(handle).next)
        ++length;
    return length;
}

// Counts the records visited in a search: the third in its chain costs 3, an absent string the
// whole chain, or 0 when the bucket's marks already rule it out.
uint32_t BagInspector::ReadsToFind(std::string_view bytes) const {
    const uint32_t spread = bag_->Spread.Of(bytes);
    const uint32_t b = bag_->Buckets.BucketOf(spread);
    if ((bag_->Buckets.MarksOf(b) & BucketIndex::MarkOf(spread)) == 0) return 0;
    uint32_t reads = 0;
    for (RecordHandle handle = bag_->Buckets.HeadOf(b); handle != kNoRecord;) {
        const TextRecord& record = bag_->RecordOf(handle);
        ++reads;
        if (record.Text() == bytes) break;
        handle = record.next;
    }
    return reads;
}

double BagInspector::MeanReadsPerHit() const {
    uint64_t reads = 0;
    for (int32_t i = 0; i < ItemCount(); ++i) reads += ReadsToFind(Text(i));
    // An empty bag gives 0 instead of dividing by zero.
    return ItemCount() == 0 ? 0 : static_cast<double>(reads) / ItemCount();
}

BagInspector::Snapshot BagInspector::Take() const {
    Snapshot snapshot{TableSize(), Keyed(), {}, {}, {}};
    // Both lists grow together, so position i in each describes the same string.
    for (int32_t i = 0; i < ItemCount(); ++i) {
        snapshot.strings.emplace_back(Text(i));
        snapshot.nextIndices.push_back(NextIndex(i));
    }
    for (uint32_t b = 0; b < static_cast<uint32_t>(TableSize()); ++b) snapshot.buckets.push_back(Bucket(b));
    return snapshot;
}
