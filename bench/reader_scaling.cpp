// Lookups of one shared bag from many threads at once, each thread pinned to
// a core of its own, beside the ordered set peer asked the same way: the
// throughput of random 12-byte keys at several sizes through FindBytes and
// FindMany, and how it grows with the threads; then floods of crafted keys
// through every face that looks up, from one thread and from all, against
// random keys of the same length. Under Wine it asks Termhoard.dll;
// natively, the classes compiled in (a build without sanitizers). Prints
// Markdown; every figure is the median of --runs runs (3), the contenders
// taking turns.
//
//   reader_scaling [--runs R] [--max-n N] [--threads T] [--ms MS] [--no-flood]
#include "BytesKey.h"
#include "Median.h"
#include "TermhoardPeer.h"
#include "shared/CollidingKeys.h"
#include "shared/KeySet.h"

#include <tsl/ordered_set.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kBatch = 256;

struct Options {
    int runs = 3;
    std::size_t maxN = 1000000;
    int threads = 8;
    int ms = 250;
    bool flood = true;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const auto value = [&] { return i + 1 < argc ? std::stoul(argv[++i]) : 0ul; };
        if (name == "--runs") options.runs = std::max(1, static_cast<int>(value()));
        if (name == "--max-n") options.maxN = value();
        if (name == "--threads") options.threads = std::max(1, static_cast<int>(value()));
        if (name == "--ms") options.ms = std::max(10, static_cast<int>(value()));
        if (name == "--no-flood") options.flood = false;
    }
    return options;
}

// The cores this process may run on, in order.
std::vector<int> AllowedCores() {
    std::vector<int> cores;
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    for (int c = 0; c < static_cast<int>(8 * sizeof process); ++c)
        if ((process >> c) & 1u) cores.push_back(c);
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
#endif
    return cores;
}

void PinTo(int core) {
#ifdef _WIN32
    SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << core);
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
#endif
}

// Runs lookUp(thread, step) on threads pinned to cores of their own, all let
// go at once, for about ms milliseconds; each call makes `step` lookups and
// gives the wrong answers among them. Lookups per second of all threads
// together, each thread's own count over its own time.
struct Throughput {
    double perSecond;
    int64_t wrong;
};
Throughput RunPinned(const std::vector<int>& cores, int threads, int ms,
                     const std::function<int64_t(int thread, int64_t step)>& lookUp, int64_t lookupsPerStep) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<double> rates(static_cast<std::size_t>(threads), 0);
    std::vector<int64_t> wrong(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            PinTo(cores[static_cast<std::size_t>(t) % cores.size()]);
            ++ready;
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            const auto start = Clock::now();
            int64_t steps = 0;
            while (!stop.load(std::memory_order_relaxed)) wrong[static_cast<std::size_t>(t)] += lookUp(t, steps++);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            rates[static_cast<std::size_t>(t)] = static_cast<double>(steps * lookupsPerStep) / seconds;
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    go.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    stop.store(true);
    for (std::thread& thread : running) thread.join();
    Throughput total{0, 0};
    for (int t = 0; t < threads; ++t) {
        total.perSecond += rates[static_cast<std::size_t>(t)];
        total.wrong += wrong[static_cast<std::size_t>(t)];
    }
    return total;
}

iTermhoard3* NewBag() {
    iTermhoard* first = nullptr;
    TermhoardFactory(Build::Current)(&first);
    iTermhoard3* bag = nullptr;
    first->QueryInterface(IID_iTermhoard3, reinterpret_cast<void**>(&bag));
    first->Release();
    return bag;
}

// Strings back to back with their lengths, cut into batches of kBatch.
struct Gathered {
    std::string bytes;
    std::vector<int32_t> lengths;
    std::vector<std::size_t> starts;  // of each batch in bytes
    std::vector<int32_t> expected;    // the index each string must get
    std::size_t Batches() const { return starts.size(); }
};
Gathered Gather(const std::vector<const std::string*>& keys, const std::vector<int32_t>& expected) {
    Gathered gathered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i % kBatch == 0) gathered.starts.push_back(gathered.bytes.size());
        gathered.bytes += *keys[i];
        gathered.lengths.push_back(static_cast<int32_t>(keys[i]->size()));
    }
    gathered.expected = expected;
    // Only whole batches: every call has as many strings.
    const std::size_t whole = keys.size() / kBatch;
    gathered.starts.resize(std::max<std::size_t>(whole, 1));
    return gathered;
}

int64_t FindManyStep(iTermhoard3* bag, const Gathered& gathered, std::size_t batch, std::vector<int32_t>& indices) {
    const std::size_t first = batch * kBatch;
    const auto count = static_cast<int32_t>(std::min<std::size_t>(kBatch, gathered.lengths.size() - first));
    bag->FindMany(gathered.bytes.data() + gathered.starts[batch], gathered.lengths.data() + first, count, indices.data());
    int64_t wrong = 0;
    for (int32_t i = 0; i < count; ++i) wrong += indices[static_cast<std::size_t>(i)] != gathered.expected[first + static_cast<std::size_t>(i)];
    return wrong;
}

using OrderedSet = tsl::ordered_set<std::string, BytesHash, BytesEqual>;

// One size: FindBytes, FindMany and the peer's find at each thread count.
struct Row {
    std::size_t n;
    int threads;
    double bytes, many, peer;  // million lookups per second, medians
};

std::vector<Row> MeasureSize(std::size_t n, const std::vector<int>& counts, const std::vector<int>& cores,
                             const Options& options, int64_t& wrong) {
    const KeySet keys = MakeKeySet("len12", n, {});
    iTermhoard3* bag = NewBag();
    OrderedSet set;
    for (const std::string& key : keys.present) {
        bag->AddBytes(key.data(), static_cast<int32_t>(key.size()));
        set.insert(key);
    }
    std::vector<const std::string*> order;
    std::vector<int32_t> expected;
    for (const uint32_t i : keys.lookupOrder) {
        order.push_back(&keys.present[i]);
        expected.push_back(static_cast<int32_t>(i));
    }
    const Gathered gathered = Gather(order, expected);
    // A step: kBatch lookups from where the thread is, each thread starting
    // in a part of the order of its own.
    const auto startOf = [&](int thread, int threads) { return order.size() * static_cast<std::size_t>(thread) / static_cast<std::size_t>(threads); };
    // Every run measures every thread count, the contenders in turn, so that
    // a burst of load elsewhere falls on all of them alike.
    std::vector<std::vector<double>> bytes(counts.size()), many(counts.size()), peer(counts.size());
    for (int run = 0; run < options.runs; ++run) {
        for (std::size_t c = 0; c < counts.size(); ++c) {
            const int threads = counts[c];
            std::vector<std::vector<int32_t>> indices(static_cast<std::size_t>(threads), std::vector<int32_t>(kBatch));
            const auto findBytes = [&](int t, int64_t step) {
                int64_t bad = 0;
                std::size_t at = (startOf(t, threads) + static_cast<std::size_t>(step) * kBatch) % order.size();
                for (int32_t i = 0; i < kBatch; ++i, at = at + 1 == order.size() ? 0 : at + 1)
                    bad += bag->FindBytes(order[at]->data(), static_cast<int32_t>(order[at]->size())) != expected[at];
                return bad;
            };
            const auto findMany = [&](int t, int64_t step) {
                const std::size_t batch = (startOf(t, threads) / kBatch + static_cast<std::size_t>(step)) % gathered.Batches();
                return FindManyStep(bag, gathered, batch, indices[static_cast<std::size_t>(t)]);
            };
            const auto peerFind = [&](int t, int64_t step) {
                int64_t bad = 0;
                std::size_t at = (startOf(t, threads) + static_cast<std::size_t>(step) * kBatch) % order.size();
                for (int32_t i = 0; i < kBatch; ++i, at = at + 1 == order.size() ? 0 : at + 1) {
                    const auto where = set.find(std::string_view(*order[at]));
                    bad += (where == set.end() ? -1 : static_cast<int32_t>(where - set.begin())) != expected[at];
                }
                return bad;
            };
            const Throughput a = RunPinned(cores, threads, options.ms, findBytes, kBatch);
            const Throughput b = RunPinned(cores, threads, options.ms, findMany, kBatch);
            const Throughput p = RunPinned(cores, threads, options.ms, peerFind, kBatch);
            bytes[c].push_back(a.perSecond / 1e6);
            many[c].push_back(b.perSecond / 1e6);
            peer[c].push_back(p.perSecond / 1e6);
            wrong += a.wrong + b.wrong + p.wrong;
        }
    }
    std::vector<Row> rows;
    for (std::size_t c = 0; c < counts.size(); ++c)
        rows.push_back({n, counts[c], Median(bytes[c]), Median(many[c]), Median(peer[c])});
    bag->Release();
    return rows;
}

void PrintScaling(const std::vector<Row>& rows) {
    std::printf("| N | threads | FindBytes M/s | FindMany M/s | tsl M/s | FindBytes / tsl | FindMany / tsl | "
                "FindBytes scaling | FindMany scaling | tsl scaling | scaling / tsl's (bytes, many) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    const Row* one = nullptr;
    for (const Row& row : rows) {
        if (row.threads == 1) one = &row;
        const double sb = row.bytes / one->bytes;
        const double sm = row.many / one->many;
        const double sp = row.peer / one->peer;
        std::printf("| %zu | %d | %.1f | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f, %.2f |\n", row.n,
                    row.threads, row.bytes, row.many, row.peer, row.bytes / row.peer, row.many / row.peer, sb, sm, sp,
                    sb / sp, sm / sp);
    }
}

// The flood: groups of 6 128-byte keys on one unkeyed spread each, with
// random strings between them that earn back what their Adds waste, 65,536
// strings in all; its lookups aim at each group's deepest string and at a
// string alike that it lacks, in turn, and switch the bag within a few calls.
// Beside it, random 128-byte keys and as many lookups of them, spread over as
// many chains.
constexpr uint32_t kFloodKeys = 65536;
constexpr std::size_t kFloodLength = 128;
constexpr uint32_t kGroup = 6;
constexpr uint32_t kFillers = 40;

std::string RandomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}
std::string GroupKey(uint32_t group, uint32_t k) {
    return KeyOfSpread(std::string(kFloodLength - 8, 'q'), group * (kGroup + 1) + k, SpreadApart(group));
}

struct Lookups {
    std::vector<std::string> stored;
    std::vector<std::string> asked;
    std::vector<BSTR> handles;  // of asked
    std::vector<int32_t> expected;
};

void Finish(Lookups& lookups) {
    for (const std::string& key : lookups.asked)
        lookups.handles.push_back(SysAllocStringByteLen(key.data(), static_cast<UINT>(key.size())));
}

Lookups FloodLookups() {
    std::mt19937 random(7);
    Lookups flood;
    std::vector<std::pair<std::string, int32_t>> aims;
    for (uint32_t group = 0; flood.stored.size() < kFloodKeys; ++group) {
        aims.emplace_back(GroupKey(group, 0), static_cast<int32_t>(flood.stored.size()));
        for (uint32_t k = 0; k < kGroup && flood.stored.size() < kFloodKeys; ++k) flood.stored.push_back(GroupKey(group, k));
        aims.emplace_back(GroupKey(group, kGroup), -1);
        for (uint32_t i = 0; i < kFillers && flood.stored.size() < kFloodKeys; ++i) flood.stored.push_back(RandomText(random, kFloodLength));
    }
    for (uint32_t i = 0; i < kFloodKeys; ++i) {
        flood.asked.push_back(aims[i % aims.size()].first);
        flood.expected.push_back(aims[i % aims.size()].second);
    }
    Finish(flood);
    return flood;
}

Lookups RandomLookups(std::size_t aims) {
    std::mt19937 random(11);
    Lookups lookups;
    for (uint32_t i = 0; i < kFloodKeys; ++i) lookups.stored.push_back(RandomText(random, kFloodLength));
    for (uint32_t i = 0; i < kFloodKeys; ++i) {
        const uint32_t k = static_cast<uint32_t>((i % aims) * 29 % kFloodKeys);
        lookups.asked.push_back(lookups.stored[k]);
        lookups.expected.push_back(static_cast<int32_t>(k));
    }
    Finish(lookups);
    return lookups;
}

enum class Face { kFind, kContains, kFindBytes, kContainsBytes, kFindMany };
const char* NameOf(Face face) {
    switch (face) {
        case Face::kFind: return "Find";
        case Face::kContains: return "Contains";
        case Face::kFindBytes: return "FindBytes";
        case Face::kContainsBytes: return "ContainsBytes";
        default: return "FindMany(256)";
    }
}

// A new bag of the stored strings (not timed), then every thread makes all
// the lookups through face, from its own offset: the seconds until the last
// thread is done, and the wrong answers.
double TimeLookups(const Lookups& lookups, Face face, const std::vector<int>& cores, int threads, int64_t& wrong) {
    iTermhoard3* bag = NewBag();
    for (const std::string& key : lookups.stored) bag->AddBytes(key.data(), static_cast<int32_t>(key.size()));
    std::vector<const std::string*> order;
    for (const std::string& key : lookups.asked) order.push_back(&key);
    const Gathered gathered = Gather(order, lookups.expected);
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::atomic<int64_t> bad{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            PinTo(cores[static_cast<std::size_t>(t) % cores.size()]);
            std::vector<int32_t> indices(kBatch);
            ++ready;
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            int64_t mine = 0;
            const std::size_t n = lookups.asked.size();
            if (face == Face::kFindMany) {
                const std::size_t first = gathered.Batches() * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
                for (std::size_t b = 0; b < gathered.Batches(); ++b)
                    mine += FindManyStep(bag, gathered, (first + b) % gathered.Batches(), indices);
            } else {
                for (std::size_t i = 0, at = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads); i < n; ++i, at = at + 1 == n ? 0 : at + 1) {
                    const std::string& key = lookups.asked[at];
                    const int32_t want = lookups.expected[at];
                    const auto length = static_cast<int32_t>(key.size());
                    switch (face) {
                        case Face::kFind: mine += bag->Find(&lookups.handles[at]) != want; break;
                        case Face::kContains: mine += bag->Contains(&lookups.handles[at]) != (want >= 0 ? -1 : 0); break;
                        case Face::kFindBytes: mine += bag->FindBytes(key.data(), length) != want; break;
                        default: mine += bag->ContainsBytes(key.data(), length) != (want >= 0 ? -1 : 0); break;
                    }
                }
            }
            bad += mine;
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    const auto start = Clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread& thread : running) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    wrong += bad.load();
    bag->Release();
    return seconds;
}

void PrintFloods(const std::vector<int>& cores, int most, const Options& options, int64_t& wrong) {
    const Lookups flood = FloodLookups();
    const Lookups random = RandomLookups(flood.asked.size() < 2 ? 1 : 2 * (kFloodKeys / (kGroup + kFillers) + 1));
    std::printf("\n## Floods of lookups, %u keys of %zu bytes\n\n", kFloodKeys, kFloodLength);
    std::printf("Each thread makes %u lookups on a bag built for the run; ns per lookup of one thread, flood against "
                "random keys, medians of %d.\n\n",
                kFloodKeys, options.runs);
    std::printf("| face | threads | flood ns | random ns | ratio |\n|---|---|---|---|---|\n");
    for (const Face face : {Face::kFind, Face::kContains, Face::kFindBytes, Face::kContainsBytes, Face::kFindMany}) {
        for (const int threads : {1, most}) {
            std::vector<double> floods, randoms;
            for (int run = 0; run < options.runs; ++run) {
                randoms.push_back(TimeLookups(random, face, cores, threads, wrong));
                floods.push_back(TimeLookups(flood, face, cores, threads, wrong));
            }
            const double f = Median(floods) * 1e9 / kFloodKeys;
            const double r = Median(randoms) * 1e9 / kFloodKeys;
            std::printf("| %s | %d | %.1f | %.1f | %.2f |\n", NameOf(face), threads, f, r, f / r);
        }
    }
    for (BSTR handle : flood.handles) SysFreeString(handle);
    for (BSTR handle : random.handles) SysFreeString(handle);
}

// What the keyed hash costs a bag that switched: the same random 12-byte
// keys in two bags that also hold one group of crafted keys, one of them
// switched by lookups of the group's deepest key; FindBytes and FindMany of
// the random keys on each from one thread.
void PrintKeyedCost(std::size_t n, const std::vector<int>& cores, const Options& options, int64_t& wrong) {
    const KeySet keys = MakeKeySet("len12", n, {});
    iTermhoard3* bags[2] = {NewBag(), NewBag()};
    std::vector<std::string> group;
    for (uint32_t k = 0; k < kGroup; ++k) group.push_back(GroupKey(0, k));
    for (iTermhoard3* bag : bags) {
        for (const std::string& key : keys.present) bag->AddBytes(key.data(), static_cast<int32_t>(key.size()));
        for (const std::string& key : group) bag->AddBytes(key.data(), static_cast<int32_t>(key.size()));
    }
    // Far more than the budget lets through: the first bag switches.
    for (int i = 0; i < 1000; ++i) bags[0]->FindBytes(group[0].data(), static_cast<int32_t>(group[0].size()));
    std::vector<const std::string*> order;
    std::vector<int32_t> expected;
    for (const uint32_t i : keys.lookupOrder) {
        order.push_back(&keys.present[i]);
        expected.push_back(static_cast<int32_t>(i));
    }
    const Gathered gathered = Gather(order, expected);
    std::vector<int32_t> indices(kBatch);
    double figures[2][2];  // [keyed, unkeyed][FindBytes, FindMany], ns per lookup
    std::vector<double> runs[2][2];
    for (int run = 0; run < options.runs; ++run) {
        for (int b = 0; b < 2; ++b) {
            iTermhoard3* bag = bags[b];
            const auto findBytes = [&](int, int64_t step) {
                int64_t bad = 0;
                std::size_t at = static_cast<std::size_t>(step) * kBatch % order.size();
                for (int32_t i = 0; i < kBatch; ++i, at = at + 1 == order.size() ? 0 : at + 1)
                    bad += bag->FindBytes(order[at]->data(), static_cast<int32_t>(order[at]->size())) != expected[at];
                return bad;
            };
            const auto findMany = [&](int, int64_t step) {
                return FindManyStep(bag, gathered, static_cast<std::size_t>(step) % gathered.Batches(), indices);
            };
            const Throughput bytes = RunPinned(cores, 1, options.ms, findBytes, kBatch);
            const Throughput many = RunPinned(cores, 1, options.ms, findMany, kBatch);
            runs[b][0].push_back(1e9 / bytes.perSecond);
            runs[b][1].push_back(1e9 / many.perSecond);
            wrong += bytes.wrong + many.wrong;
        }
    }
    for (int b = 0; b < 2; ++b)
        for (int f = 0; f < 2; ++f) figures[b][f] = Median(runs[b][f]);
    std::printf("| %zu | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f |\n", n, figures[0][0], figures[1][0],
                figures[0][0] / figures[1][0], figures[0][1], figures[1][1], figures[0][1] / figures[1][1]);
    for (iTermhoard3* bag : bags) bag->Release();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (TermhoardFactory(Build::Current) == nullptr) {
        std::fprintf(stderr, "Termhoard.dll or its export NewTermhoard not found\n");
        return 1;
    }
    const std::vector<int> cores = AllowedCores();
    const int most = std::max(2, std::min<int>(options.threads, static_cast<int>(cores.size())));
    std::vector<int> counts;
    for (int t = 1; t < most; t *= 2) counts.push_back(t);
    counts.push_back(most);
#if defined(_WIN64)
    const char* architecture = "x64, through Termhoard.dll";
#elif defined(_WIN32)
    const char* architecture = "x86, through Termhoard.dll";
#else
    const char* architecture = "native, the classes compiled in";
#endif
    std::printf("# Lookups of one bag from many threads, %s\n\n", architecture);
    std::printf("Random 12-byte keys; each thread on a core of its own (%zu allowed, up to %d used), %d ms a "
                "measurement; million lookups per second of all threads together, medians of %d runs.\n\n",
                cores.size(), most, options.ms, options.runs);
    int64_t wrong = 0;
    std::vector<Row> rows;
    for (const std::size_t n : {std::size_t{20000}, std::size_t{200000}, std::size_t{1000000}}) {
        if (n > options.maxN) continue;
        std::fprintf(stderr, "N=%zu\n", n);
        const std::vector<Row> size = MeasureSize(n, counts, cores, options, wrong);
        rows.insert(rows.end(), size.begin(), size.end());
    }
    PrintScaling(rows);
    if (options.flood) {
        std::printf("\n## The keyed hash's own cost\n\nRandom 12-byte keys from one thread, in a bag that switched to its "
                    "keyed hash and in one that did not; ns per lookup, medians of %d.\n\n",
                    options.runs);
        std::printf("| N | keyed FindBytes | unkeyed FindBytes | ratio | keyed FindMany | unkeyed FindMany | ratio |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        for (const std::size_t n : {std::size_t{20000}, std::size_t{200000}})
            if (n <= options.maxN) PrintKeyedCost(n, cores, options, wrong);
        PrintFloods(cores, most, options, wrong);
    }
    std::printf("\nwrong answers: %lld\n", static_cast<long long>(wrong));
    return wrong == 0 ? 0 : 1;
}
