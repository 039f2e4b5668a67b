// Termhoard side by side with the containers a programmer would otherwise
// use, on the same keys in one process. Prints the goals, met or missed, and
// every figure as Markdown; writes the figures as CSV.
//
//   termhoard_bench [--csv FILE] [--words FILE] [--min-n N] [--max-n N] [--only KEYS]
//                   [--runs R] [--baseline DLL] [--memory no]
//
// --only runs one key set (len8, len12, len16, len64, words, numbers, ids or
// urls), or only the memory of a few long strings among short ones (mix),
// for quick checks; --runs sets how many runs each median is taken
// over (3); --baseline loads a second build of the library (under another
// file name than Termhoard.dll) and times both its faces beside the current
// one's; --min-n and --max-n bound the N that run; --memory no leaves the
// memory figures out, for runs that compare times alone. The memory figures
// come from this program started again with --probe, which builds one
// container in a process of its own.
//
// At N = 10^7 only the bytes face, its baseline and the two peers of its
// goals run: the key forms of every peer at once would not fit a 32-bit
// process.
#include "BatchPeer.h"
#include "Goals.h"
#include "InspectedBag.h"
#include "InternerPeer.h"
#include "MemoryProbe.h"
#include "OrderedSetPeer.h"
#include "Results.h"
#include "RobinSetPeer.h"
#include "TermhoardPeer.h"
#include "Workload.h"
#include "shared/KeySet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>

namespace {

#if defined(_WIN64)
const char* const kArchitecture = "x64";
#elif defined(_WIN32)
const char* const kArchitecture = "x86";
#else
const char* const kArchitecture = "native";
#endif

#ifdef _WIN32
const char* const kDefaultWords = "Z:\\usr\\share\\dict\\american-english";
#else
const char* const kDefaultWords = "/usr/share/dict/american-english";
#endif

const std::size_t kSizes[] = {1000, 100000, 1000000, 10000000};
// From this N on, only the peers of kLargePeers.
const std::size_t kLargeN = 10000000;
// The N of the memory goal, measured beside each key set's largest.
const std::size_t kMemoryN = 1000000;
// Strings per call of the batch face.
const int32_t kBatches[] = {1, 16, 256, 4096};

struct Options {
    std::string csv;
    std::string words = kDefaultWords;
    std::size_t minN = 0;
    std::size_t maxN = 10000000;
    bool memory = true;
    std::string only;
    int runs = 3;
    std::string baseline;  // the baseline library's path, or empty

    bool Wants(const std::string& keys) const { return only.empty() || only == keys; }
};

Options ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        const std::string& value = arguments[i + 1];
        if (name == "--csv") options.csv = value;
        if (name == "--words") options.words = value;
        if (name == "--min-n") options.minN = std::stoul(value);
        if (name == "--max-n") options.maxN = std::stoul(value);
        if (name == "--memory") options.memory = value != "no";
        if (name == "--only") options.only = value;
        if (name == "--runs") options.runs = std::max(1, std::stoi(value));
        if (name == "--baseline") options.baseline = value;
    }
    return options;
}

// Enough rounds that the fastest of a run is not a matter of chance, few
// enough that a full run stays short.
Repeats RepeatsFor(std::size_t n, int runs) {
    if (n <= 1000) return {runs, 30};
    if (n <= 100000) return {runs, 3};
    return {runs, 1};
}

// Every peer by name: the memory probe makes one in a process of its own.
std::unique_ptr<Peer> MakePeer(const std::string& name) {
    if (name == TermhoardBag::kName) return std::make_unique<PeerOf<TermhoardBag>>();
    if (name == TermhoardBaseline::kName) return std::make_unique<PeerOf<TermhoardBaseline>>();
    if (name == TermhoardBytes::kName) return std::make_unique<PeerOf<TermhoardBytes>>();
    if (name == TermhoardBaselineBytes::kName) return std::make_unique<PeerOf<TermhoardBaselineBytes>>();
    if (name == RobinSet::kName) return std::make_unique<PeerOf<RobinSet>>();
    if (name == Interner::kName) return std::make_unique<PeerOf<Interner>>();
    if (name == OrderedSet::kName) return std::make_unique<PeerOf<OrderedSet>>();
    if (name == OrderedSetOnVector::kName) return std::make_unique<PeerOf<OrderedSetOnVector>>();
    for (const int32_t batch : kBatches) {
        if (name == BatchPeer::NameOf(batch)) return std::make_unique<BatchPeer>(batch);
    }
    return nullptr;
}

// The handle faces of both builds side by side, then the bytes face and the
// peers given the same bytes, then the batch face at each batch size.
const std::vector<std::string> kPeers = [] {
    std::vector<std::string> peers = {TermhoardBag::kName,      TermhoardBaseline::kName,  TermhoardBytes::kName,
                                      TermhoardBaselineBytes::kName, OrderedSet::kName, OrderedSetOnVector::kName,
                                      RobinSet::kName,          Interner::kName};
    for (const int32_t batch : kBatches) peers.push_back(BatchPeer::NameOf(batch));
    return peers;
}();
// Only these hold their strings differently: the bytes face is the same bag
// reached another way.
const std::vector<std::string> kMemoryPeers = {TermhoardBag::kName,       TermhoardBaseline::kName,
                                               OrderedSet::kName,         OrderedSetOnVector::kName,
                                               RobinSet::kName,           Interner::kName};
const std::vector<std::string> kLargePeers = {TermhoardBytes::kName, TermhoardBaselineBytes::kName, OrderedSet::kName,
                                              RobinSet::kName};
const std::vector<std::string> kLargeMemoryPeers = {TermhoardBag::kName, TermhoardBaseline::kName, OrderedSet::kName,
                                                    RobinSet::kName};
const char* const kHeap = "heap B per string";
const char* const kCommitted = "committed B per string";
const char* const kReads = "records read per hit";
const char* const kMixFill = "mix committed / its parts";
const char* const kMixRefill = "mix committed after Clear+refill / its parts";
const char* const kSwitches = "keyed hash switches";

// The peers this run has: the baseline only when its library was loaded.
std::vector<std::string> PeersOfRun(const std::vector<std::string>& peers) {
    std::vector<std::string> run;
    for (const std::string& peer : peers) {
        const bool baseline = peer == TermhoardBaseline::kName || peer == TermhoardBaselineBytes::kName;
        if (!baseline || TermhoardFactory(Build::Baseline) != nullptr) run.push_back(peer);
    }
    return run;
}

void RunWorkload(const KeySet& keys, std::vector<std::unique_ptr<Peer>>& peers, const Options& options,
                 Results& results) {
    const std::size_t n = keys.present.size();
    std::cerr << keys.name << " N=" << n << "\n";
    const KeyViews views(keys);
    std::vector<Peer*> running;
    for (const std::unique_ptr<Peer>& peer : peers) {
        peer->Load(keys, views);
        running.push_back(peer.get());
    }
    const std::vector<Timings> timings = MeasureTimes(running, keys, RepeatsFor(n, options.runs));
    for (std::size_t p = 0; p < running.size(); ++p) {
        const std::string name = running[p]->Name();
        for (std::size_t op = 0; op < kOperationCount; ++op) {
            const double ns = timings[p].nsPerString[op];
            if (!std::isnan(ns)) results.Put({keys.name, n, name, OperationName(static_cast<Operation>(op)), ns});
        }
        if (!timings[p].wrong.empty())
            results.Fail(name + " answered wrongly to " + timings[p].wrong + " on " + keys.name + " N=" + std::to_string(n));
        if (timings[p].outOfMemory)
            results.LeaveOut(name + " on " + keys.name + " N=" + std::to_string(n) +
                             ": out of memory in this address space beside the keys");
        running[p]->Unload();
    }
    const InspectedFigures inspected = InspectBag(keys);
    results.Put({keys.name, n, TermhoardBag::kName, kReads, inspected.readsPerHit});
    results.Put({keys.name, n, TermhoardBag::kName, kSwitches, static_cast<double>(inspected.switches)});
}

void MeasureMemory(const std::string& keys, std::size_t n, const Options& options, Results& results) {
    if (!MeasureMemoryInUse()) return;  // natively: no figures to take
    for (const std::string& peer : PeersOfRun(n >= kLargeN ? kLargeMemoryPeers : kMemoryPeers)) {
        const MemoryProbe probe{peer, keys, n, options.words, "memory-probe.txt", options.baseline};
        std::cerr << keys << " N=" << n << " memory of " << peer << "\n";
        const std::optional<MemoryPerString> figures = RunInFreshProcess(probe);
        if (!figures) {
            // Its process ended without figures: in a 32-bit one at 10^7,
            // out of memory beside the keys, as in the timed runs.
            results.LeaveOut(peer + "'s memory on " + keys + " N=" + std::to_string(n) + ": its process gave no figures");
            continue;
        }
        results.Put({keys, n, peer, kHeap, figures->heap});
        results.Put({keys, n, peer, kCommitted, figures->committed});
    }
}

// A few long strings among many short ones, against what the long strings'
// bytes and the short strings alone take: after the fill, and after Clear
// and a refill of the same strings.
void MeasureMix(const Options& options, Results& results) {
    for (const std::string& peer : PeersOfRun({TermhoardBag::kName, TermhoardBaseline::kName, OrderedSet::kName})) {
        std::cerr << "mix memory of " << peer << "\n";
        const std::size_t longs = kMixShort / kMixEvery;
        const MemoryProbe mix{peer, "mix", kMixShort + longs, options.words, "memory-probe.txt", options.baseline};
        const MemoryProbe alone{peer, "mix-short", kMixShort, options.words, "memory-probe.txt", options.baseline};
        const std::optional<MemoryPerString> mixed = RunInFreshProcess(mix);
        const std::optional<MemoryPerString> shortOnly = RunInFreshProcess(alone);
        if (!mixed || !shortOnly) continue;
        const double parts = static_cast<double>(longs * kMixLongBytes) + shortOnly->committed * kMixShort;
        const auto total = static_cast<double>(kMixShort + longs);
        results.Put({"mix", kMixShort + longs, peer, kMixFill, mixed->committed * total / parts});
        results.Put({"mix", kMixShort + longs, peer, kMixRefill, mixed->refilled * total / parts});
    }
}

// The started process: one full container, its memory before and after.
int RunProbe(const MemoryProbe& probe) {
    // The library first: in a 32-bit process at 10^7 the keys may leave no
    // room to map it.
    if (TermhoardFactory(Build::Current) == nullptr) return 1;
    if (!probe.baseline.empty() && !LoadBaseline(probe.baseline)) return 1;
    const std::unique_ptr<Peer> peer = MakePeer(probe.peer);
    if (peer == nullptr) return 1;
    const KeySet keys = MakeKeySet(probe.keys, probe.n, ReadWordList(probe.words));
    const KeyViews views(keys);
    peer->Load(keys, views);
    // The first container loads the library and fills what lasts for the
    // process: not the cost of a container.
    peer->Create();
    peer->Destroy();
    const std::optional<MemoryInUse> before = MeasureMemoryInUse();
    peer->Create();
    peer->AddAll(KeyList::Present);
    const std::optional<MemoryInUse> after = MeasureMemoryInUse();
    peer->Clear();
    peer->AddAll(KeyList::Present);
    const std::optional<MemoryInUse> refilled = MeasureMemoryInUse();
    if (!before || !after || !refilled) return 1;
    const auto n = static_cast<double>(keys.present.size());
    const MemoryPerString figures{static_cast<double>(after->heap - before->heap) / n,
                                  static_cast<double>(after->committed - before->committed) / n,
                                  static_cast<double>(refilled->committed - before->committed) / n};
    return WriteAnswer(probe, figures) ? 0 : 1;
}

void Print(const Results& results, const Options& options, std::ostream& out, bool& allMet) {
    out << "# Benchmark, " << kArchitecture << "\n\nEach time is the median of " << options.runs
        << " runs of the fastest of several rounds, the peers taking turns; ns per string.\n\n";
    results.PrintFailures(out);
    allMet = JudgeGoals(results, out);
    out << "\n## Times\n";
    std::vector<std::string> operations;
    for (std::size_t op = 0; op < kOperationCount; ++op) operations.push_back(OperationName(static_cast<Operation>(op)));
    results.PrintTimes(out, PeersOfRun(kPeers), operations);
    out << "\n## Memory, reads and switches\n";
    results.PrintMeasure(out, kReads, {TermhoardBag::kName});
    results.PrintMeasure(out, kSwitches, {TermhoardBag::kName});
    results.PrintMeasure(out, kHeap, PeersOfRun(kMemoryPeers));
    results.PrintMeasure(out, kCommitted, PeersOfRun(kMemoryPeers));
    results.PrintMeasure(out, kMixFill, PeersOfRun({TermhoardBag::kName, TermhoardBaseline::kName, OrderedSet::kName}));
    results.PrintMeasure(out, kMixRefill, PeersOfRun({TermhoardBag::kName, TermhoardBaseline::kName, OrderedSet::kName}));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    MemoryProbe probe;
    if (probe.Parse(arguments)) {
        try {
            return RunProbe(probe);
        } catch (const std::bad_alloc&) {
            std::cerr << probe.peer << " on " << probe.keys << " N=" << probe.n << ": out of memory\n";
            return 1;
        }
    }
    const Options options = ParseOptions(arguments);
    if (TermhoardFactory(Build::Current) == nullptr) {
        std::cerr << "Termhoard.dll or its export NewTermhoard not found\n";
        return 1;
    }
    if (!options.baseline.empty() && !LoadBaseline(options.baseline)) {
        std::cerr << options.baseline << " not loaded as a library of its own, or its export not found\n";
        return 1;
    }
    std::vector<std::unique_ptr<Peer>> peers;
    for (const std::string& name : PeersOfRun(kPeers)) peers.push_back(MakePeer(name));
    std::vector<std::unique_ptr<Peer>> largePeers;
    for (const std::string& name : PeersOfRun(kLargePeers)) largePeers.push_back(MakePeer(name));

    Results results;
    const std::vector<std::string> words = ReadWordList(options.words);
    if (words.empty()) std::cerr << "no words in " << options.words << "; that key set is left out\n";
    std::map<std::string, std::size_t> largest;  // the largest N each key set ran with
    for (const std::size_t n : kSizes) {
        if (n < options.minN || n > options.maxN) continue;
        for (const std::string& kind : KeyKinds()) {
            if (!options.Wants(kind) || (kind == "words" && n > words.size())) continue;
            std::vector<std::unique_ptr<Peer>>& running = n >= kLargeN ? largePeers : peers;
            try {
                RunWorkload(MakeKeySet(kind, n, words), running, options, results);
            } catch (const std::bad_alloc&) {
                // The keys themselves, or the forms a peer makes of them
                // before anything is timed, did not fit this address space.
                for (const std::unique_ptr<Peer>& peer : running) {
                    peer->Destroy();
                    peer->Unload();
                }
                results.LeaveOut(kind + " N=" + std::to_string(n) + ": out of memory in this address space");
                continue;
            }
            largest[kind] = n;
        }
    }
    if (!options.memory) largest.clear();
    for (const auto& [kind, n] : largest) {
        if (n > kMemoryN && kMemoryN <= options.maxN) MeasureMemory(kind, kMemoryN, options, results);
        MeasureMemory(kind, n, options, results);
    }
    if (options.memory && options.Wants("mix")) MeasureMix(options, results);
    // The whole word list too, which no N of the timed runs takes.
    if (options.Wants("words") && !words.empty()) {
        const KeySet all = MakeKeySet("words", words.size(), words);
        results.Put({"words", words.size(), TermhoardBag::kName, kSwitches, static_cast<double>(InspectBag(all).switches)});
    }

    bool allMet = false;
    Print(results, options, std::cout, allMet);
    if (!options.csv.empty()) {
        std::ofstream csv(options.csv);
        results.WriteCsv(csv);
    }
    if (results.Failed()) return 1;
    return allMet ? 0 : 2;
}
