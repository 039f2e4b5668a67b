#include "Workload.h"

#include "Stopwatch.h"

#include <algorithm>
#include <limits>

namespace {

struct Expected {
    int64_t indexSum;  // of the indices 0 .. N - 1
    int64_t misses;    // -1 per absent key
    int64_t items;     // length plus first byte, over all strings
};

Expected ExpectedChecksums(const KeySet& keys) {
    const auto n = static_cast<int64_t>(keys.present.size());
    int64_t items = 0;
    for (const std::string& text : keys.present)
        items += static_cast<int64_t>(text.size()) + static_cast<unsigned char>(text[0]);
    return {n * (n - 1) / 2, -static_cast<int64_t>(keys.absent.size()), items};
}

class Round {
public:
    Round(Timings& timings, double strings) : timings_(timings), strings_(strings) {}

    // Times one operation, keeps it if it is the fastest so far, and checks
    // its checksum.
    template <class Action>
    void Run(Operation operation, int64_t expected, Action action) {
        Stopwatch watch;
        const int64_t checksum = action();
        const double ns = watch.ElapsedNs() / strings_;
        double& best = timings_.nsPerString[static_cast<std::size_t>(operation)];
        best = std::min(best, ns);
        if (checksum != expected && timings_.correct) {
            timings_.correct = false;
            timings_.mismatch = OperationName(operation);
        }
    }

private:
    Timings& timings_;
    double strings_;
};

}  // namespace

const char* OperationName(Operation operation) {
    switch (operation) {
        case Operation::AddNew: return "Add new";
        case Operation::AddPresent: return "Add present";
        case Operation::FindHit: return "Find hit";
        case Operation::FindHitInOrder: return "Find hit in order";
        case Operation::FindMiss: return "Find miss";
        case Operation::Item: return "Item";
        case Operation::ClearRefill: return "Clear+refill";
        case Operation::NewBagRefill: return "Release+new+refill";
        case Operation::Destroy: return "Destroy full";
        case Operation::Count: break;
    }
    return "?";
}

Timings::Timings() { nsPerString.fill(std::numeric_limits<double>::infinity()); }

void MeasureRound(Peer& peer, const KeySet& keys, Timings& timings) {
    const Expected expected = ExpectedChecksums(keys);
    const auto n = static_cast<int32_t>(keys.present.size());
    Round round(timings, static_cast<double>(n));
    {
        peer.Destroy();
        round.Run(Operation::AddNew, expected.indexSum, [&] {
            peer.Create();
            return peer.AddAll(KeyList::Present);
        });
        round.Run(Operation::AddPresent, expected.indexSum, [&] { return peer.AddAll(KeyList::Lookups); });
        round.Run(Operation::FindHit, expected.indexSum, [&] { return peer.FindAll(KeyList::Lookups); });
        round.Run(Operation::FindHitInOrder, expected.indexSum, [&] { return peer.FindAll(KeyList::Present); });
        round.Run(Operation::FindMiss, expected.misses, [&] { return peer.FindAll(KeyList::Absent); });
        round.Run(Operation::Item, expected.items, [&] { return peer.ItemAll(n); });
        round.Run(Operation::ClearRefill, expected.indexSum, [&] {
            peer.Clear();
            return peer.AddAll(KeyList::Present);
        });
        round.Run(Operation::NewBagRefill, expected.indexSum, [&] {
            peer.Destroy();
            peer.Create();
            return peer.AddAll(KeyList::Present);
        });
        round.Run(Operation::Destroy, 0, [&] {
            peer.Destroy();
            return int64_t{0};
        });
    }
}

MemoryUse MeasureMemory(Peer& peer, const KeySet& keys) {
    MemoryUse use;
    peer.Destroy();
    if (!HeapCounter::Start()) return use;
    const HeapFigures before = HeapCounter::Live();
    HeapCounter::ResetPeak();
    peer.Create();
    peer.AddAll(KeyList::Present);
    const HeapFigures peak = HeapCounter::Peak();
    HeapCounter::Stop();
    peer.Destroy();

    const auto n = static_cast<double>(keys.present.size());
    use.counted = true;
    use.bytesPerString = static_cast<double>(peak.bytes - before.bytes) / n;
    use.footprintPerString = static_cast<double>(peak.footprint - before.footprint) / n;
    use.blocksPerString = static_cast<double>(peak.blocks - before.blocks) / n;
    return use;
}
