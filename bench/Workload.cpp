#include "Workload.h"

#include "Median.h"
#include "Stopwatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

struct Expected {
    int64_t indexSum;  // of the indices 0 .. N - 1
    int64_t misses;    // -1 per absent key
    int64_t items;     // length plus first byte, over all strings
    int64_t counts;    // N answered N times
    int64_t absentBytes;  // length plus first byte, over the absent keys
};

Expected ExpectedChecksums(const KeySet& keys) {
    const auto n = static_cast<int64_t>(keys.present.size());
    const auto checksum = [](const std::vector<std::string>& texts) {
        int64_t sum = 0;
        for (const std::string& text : texts) sum += LengthAndFirstByte(text.data(), text.size());
        return sum;
    };
    return {n * (n - 1) / 2, -static_cast<int64_t>(keys.absent.size()), checksum(keys.present), n * n,
            checksum(keys.absent)};
}

using Best = std::array<double, kOperationCount>;

// Runs every operation once on one peer, from a new container to its
// destruction, keeping in best whichever time is the fastest so far.
void MeasureRound(Peer& peer, const KeySet& keys, const Expected& expected, Best& best, std::string& wrong) {
    const auto n = static_cast<int32_t>(keys.present.size());
    const auto time = [&](Operation operation, int64_t want, auto action) {
        if (!peer.Supports(operation)) return;
        Stopwatch watch;
        const int64_t checksum = action();
        const double ns = watch.ElapsedNs() / n;
        double& fastest = best[static_cast<std::size_t>(operation)];
        fastest = std::min(fastest, ns);
        if (checksum != want && wrong.empty()) wrong = OperationName(operation);
    };
    const auto clear = [&] {
        peer.Clear();
        return int64_t{0};
    };
    peer.Destroy();
    time(Operation::AddNew, expected.indexSum, [&] {
        peer.Create();
        return peer.AddAll(KeyList::Present);
    });
    time(Operation::AddPresent, expected.indexSum, [&] { return peer.AddAll(KeyList::Lookups); });
    time(Operation::FindHit, expected.indexSum, [&] { return peer.FindAll(KeyList::Lookups); });
    // The misses' keys were last read a round ago, and by now lie beyond the
    // core's own caches, while the hits' are at hand from the Add of present
    // keys just before: read once, untimed, so that both lookups time the
    // container and not the fetching of the caller's keys, whose cost
    // follows whatever else the machine's shared cache holds and dwarfed a
    // miss's own.
    if (peer.ReadKeys(KeyList::Absent) != expected.absentBytes && wrong.empty()) wrong = "reading the absent keys";
    time(Operation::FindMiss, expected.misses, [&] { return peer.FindAll(KeyList::Absent); });
    time(Operation::Item, expected.items, [&] { return peer.ItemAll(n); });
    time(Operation::EmptyCall, expected.counts, [&] { return peer.EmptyCallAll(n); });
    time(Operation::HandleCopy, expected.items, [&] { return peer.HandleCopyAll(n); });
    time(Operation::Clear, 0, clear);
    time(Operation::Refill, expected.indexSum, [&] { return peer.AddAll(KeyList::Present); });
    time(Operation::ClearRefill, expected.indexSum, [&] { return clear() + peer.AddAll(KeyList::Present); });
    time(Operation::Destroy, 0, [&] {
        peer.Destroy();
        return int64_t{0};
    });
    peer.Destroy();  // for a peer that does not time it: no container outlives its round
}

}  // namespace

std::vector<Timings> MeasureTimes(const std::vector<Peer*>& peers, const KeySet& keys, Repeats repeats) {
    const Expected expected = ExpectedChecksums(keys);
    std::vector<Timings> timings(peers.size());
    // runsOf[peer][operation]: the fastest round of each run.
    std::vector<std::array<std::vector<double>, kOperationCount>> runsOf(peers.size());
    for (int run = 0; run < repeats.runs; ++run) {
        std::vector<Best> best(peers.size());
        for (Best& fastest : best) fastest.fill(std::numeric_limits<double>::infinity());
        for (int round = 0; round < repeats.rounds; ++round) {
            for (std::size_t p = 0; p < peers.size(); ++p) {
                if (timings[p].outOfMemory) continue;
                try {
                    MeasureRound(*peers[p], keys, expected, best[p], timings[p].wrong);
                } catch (const std::bad_alloc&) {
                    peers[p]->Destroy();
                    timings[p].outOfMemory = true;
                }
            }
        }
        for (std::size_t p = 0; p < peers.size(); ++p) {
            for (std::size_t op = 0; op < kOperationCount; ++op) runsOf[p][op].push_back(best[p][op]);
        }
    }
    for (std::size_t p = 0; p < peers.size(); ++p) {
        for (std::size_t op = 0; op < kOperationCount; ++op) {
            const bool done = peers[p]->Supports(static_cast<Operation>(op)) && !timings[p].outOfMemory;
            timings[p].nsPerString[op] = done ? Median(runsOf[p][op]) : std::nan("");
        }
    }
    return timings;
}
