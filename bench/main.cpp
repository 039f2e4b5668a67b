// Termhoard side by side with the containers a programmer would otherwise
// use, on the same keys in one process. Prints the tables, the heap use and
// the goals; writes a CSV for the plot.
//
//   termhoard_bench [--csv FILE] [--words FILE] [--max-n N] [--only KEYS]
//
// --only runs one key set (len8, len16, len64, words, numbers, ids or urls),
// for quick checks.
#include "ChainCensus.h"
#include "KeySet.h"
#include "OrderedSetPeer.h"
#include "ResultTable.h"
#include "TermhoardPeer.h"
#include "UnorderedMapPeer.h"
#include "Workload.h"
#ifdef _WIN32
#include "DictionaryPeer.h"
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

#ifdef _WIN32
const char* const kDefaultWords = "Z:\\usr\\share\\dict\\american-english";
// Beyond this the dictionary's fixed bucket table makes every call walk
// thousands of keys: one workload would take many minutes.
constexpr std::size_t kDictionaryLimit = 100000;
#else
const char* const kDefaultWords = "/usr/share/dict/american-english";
#endif

struct Options {
    std::string csv;
    std::string words = kDefaultWords;
    std::size_t maxN = 1000000;
    std::string only;

    bool Wants(const std::string& keys) const { return only.empty() || only == keys; }
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--csv") == 0) options.csv = argv[i + 1];
        if (std::strcmp(argv[i], "--words") == 0) options.words = argv[i + 1];
        if (std::strcmp(argv[i], "--max-n") == 0) options.maxN = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--only") == 0) options.only = argv[i + 1];
    }
    return options;
}

int RoundsFor(std::size_t n) {
    if (n <= 1000) return 100;
    if (n <= 100000) return 9;
    return 3;
}

struct Contender {
    std::unique_ptr<Peer> peer;
    std::size_t limit;  // the largest N it is run with
};

void RunWorkload(const KeySet& keys, std::vector<Contender>& contenders, ResultTable& table) {
    const std::size_t n = keys.present.size();
    std::cerr << keys.name << " N=" << n << "\n";
    std::vector<Contender*> running;
    for (Contender& contender : contenders) {
        if (n > contender.limit) {
            table.Skip(keys.name, n, contender.peer->Name(), "too slow to finish (a fixed number of buckets)");
        } else {
            running.push_back(&contender);
        }
    }
    std::vector<MemoryUse> memory;
    for (Contender* contender : running) {
        contender->peer->Load(keys);
        memory.push_back(MeasureMemory(*contender->peer, keys));
    }
    std::vector<Timings> timings(running.size());
    for (int round = 0; round < RoundsFor(n); ++round) {
        for (std::size_t p = 0; p < running.size(); ++p) {
            // The dictionary walks long chains; a few rounds of it say enough.
            if (running[p]->limit != SIZE_MAX && n > 1000 && round >= 2) continue;
            MeasureRound(*running[p]->peer, keys, timings[p]);
        }
    }
    for (std::size_t p = 0; p < running.size(); ++p) {
        table.Record(keys.name, n, running[p]->peer->Name(), timings[p], memory[p]);
        running[p]->peer->Load(KeySet{});
    }
    table.RecordVisits(keys.name, n, ChainCensus::Of(keys));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    std::vector<Contender> contenders;
    auto termhoard = std::make_unique<TermhoardPeer>();
    if (!termhoard->Ready()) {
        std::cerr << "Termhoard.dll or its export NewTermhoard not found\n";
        return 1;
    }
    contenders.push_back({std::move(termhoard), SIZE_MAX});
    contenders.push_back({std::make_unique<UnorderedMapPeer>(), SIZE_MAX});
    contenders.push_back({std::make_unique<OrderedSetPeer>(), SIZE_MAX});
#ifdef _WIN32
    auto dictionary = std::make_unique<DictionaryPeer>();
    if (dictionary->Ready()) {
        contenders.push_back({std::move(dictionary), kDictionaryLimit});
    } else {
        std::cerr << "Scripting.Dictionary cannot be created; it is left out\n";
    }
#endif

    std::vector<std::string> names;
    for (const Contender& contender : contenders) names.push_back(contender.peer->Name());
    ResultTable table(names);

    const std::vector<std::string> words = ReadWordList(options.words);
    if (words.empty()) std::cerr << "no words in " << options.words << "; that key set is left out\n";
    unsigned seed = 1;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        if (n > options.maxN) continue;
        for (const std::size_t length : {std::size_t{8}, std::size_t{16}, std::size_t{64}}) {
            const unsigned keySeed = seed++;
            if (options.Wants("len" + std::to_string(length)))
                RunWorkload(RandomKeys(n, length, keySeed), contenders, table);
        }
        const unsigned wordSeed = seed++;
        if (!words.empty() && n <= words.size() && options.Wants("words"))
            RunWorkload(WordKeys(words, n, wordSeed), contenders, table);
        for (const std::string& kind : NumberedKeyKinds()) {
            const unsigned keySeed = seed++;
            if (options.Wants(kind)) RunWorkload(NumberedKeys(kind, n, keySeed), contenders, table);
        }
    }

    table.PrintTables(std::cout);
    table.PrintMemory(std::cout);
    table.PrintVisits(std::cout);
    const bool allMet = table.PrintGoals(std::cout);
    if (!options.csv.empty()) {
        std::ofstream csv(options.csv);
        table.WriteCsv(csv);
    }
    return allMet ? 0 : 2;
}
