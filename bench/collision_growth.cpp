// What crafted keys cost next to random keys of the same length (128 bytes),
// through both faces of the bag. Run it by hand on a quiet machine (its
// figures: bench/README.md); every figure is the median of a few rounds.
//
// First, how the time to add n strings and then find each of them grows
// with n when they all share one unkeyed spread: with the bag's defence and,
// up to a size that still ends in seconds, without it (no random bytes, so
// the bag stays on one chain).
//
// Then each pattern at 65,536 keys against random keys: a flood on one
// spread; groups of keys alike but for their last 8 bytes, each group on one
// spread and the groups at buckets apart at every rung; each in a new bag
// per round and in one bag cleared between rounds; and lookups alone, aimed
// at chains that Adds left as long as the budget lets them.
#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/RandomSource.h"
#include "abi/StringHandle.h"
#include "shared/BagInspector.h"
#include "shared/CollidingKeys.h"
#include "termhoard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBlocks = 16;                 // 65,536 colliding keys of 128 bytes
constexpr uint32_t kKeys = 1u << kBlocks;
constexpr std::size_t kLength = 8 * kBlocks;
constexpr uint32_t kMostUndefended = 16384;  // one chain of n costs n * n / 2 compares
constexpr int kRounds = 5;
// The lookup flood: groups of this many, with enough new strings between them
// to earn back what their Adds wasted, so that the Adds leave them unkeyed.
constexpr uint32_t kFloodGroup = 6;
constexpr uint32_t kFillersPerFloodGroup = 40;

bool NoRandomBytes(void*, std::size_t) { return false; }

enum class Face { kHandles, kBytes };

// One string in both forms a client may hold it in.
struct Key {
    std::string bytes;
    com::UniqueString handle;
};
using Keys = std::vector<Key>;
// The first count keys of a list.
struct FirstKeys {
    const Keys& keys;
    std::size_t count;
    const Key* begin() const { return keys.data(); }
    const Key* end() const { return keys.data() + count; }
};
FirstKeys All(const Keys& keys) { return {keys, keys.size()}; }

Keys KeysOf(const std::vector<std::string>& texts) {
    Keys keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        keys[i].bytes = texts[i];
        com::CopyBytes(texts[i], *keys[i].handle.put());
    }
    return keys;
}

int32_t Add(iTermhoard2* bag, const Key& key, Face face) {
    if (face == Face::kHandles) return bag->Add(key.handle.address());
    return bag->AddBytes(key.bytes.data(), static_cast<int32_t>(key.bytes.size()));
}

int32_t Find(iTermhoard2* bag, const Key& key, Face face) {
    if (face == Face::kHandles) return bag->Find(key.handle.address());
    return bag->FindBytes(key.bytes.data(), static_cast<int32_t>(key.bytes.size()));
}

com::InterfacePtr<iTermhoard2> NewBag() {
    com::InterfacePtr<iTermhoard2> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard2);
    return bag;
}

std::string RandomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

std::vector<std::string> RandomTexts(uint32_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) texts.push_back(RandomText(random, kLength));
    return texts;
}

std::vector<std::string> OneSpread(uint32_t count) {
    std::vector<std::string> texts;
    for (uint32_t pattern = 0; pattern < count; ++pattern) texts.push_back(SpreadCollidingKey(pattern, kBlocks));
    return texts;
}

// Key k of group g: alike but for its last 8 bytes, on the group's spread.
std::string GroupKey(uint32_t group, uint32_t k, uint32_t groupSize) {
    return KeyOfSpread(std::string(kLength - 8, 'q'), group * groupSize + k, SpreadApart(group));
}

std::vector<std::string> Groups(uint32_t groupSize) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < kKeys; ++i) texts.push_back(GroupKey(i / groupSize, i % groupSize, groupSize));
    return texts;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Adds every key, then finds every one; the seconds it took, and whether
// the bag ended on its keyed hash.
struct Took {
    double seconds;
    bool keyed;
};
Took AddAndFind(iTermhoard2* bag, FirstKeys keys, Face face) {
    const auto start = Clock::now();
    for (const Key& key : keys) Add(bag, key, face);
    int32_t found = 0;
    for (const Key& key : keys) found += Find(bag, key, face) >= 0;
    const double seconds = SecondsSince(start);
    if (bag->Count() != static_cast<int32_t>(keys.count) || found != bag->Count()) std::printf("lost strings!\n");
    return {seconds, BagInspector(bag).Keyed()};
}

// A new bag for every round, or one bag cleared before every round.
enum class Rounds { kNewBags, kCleared };

// The pattern's keys and random ones, round by round in turn, so that the
// load of a shared machine falls on both alike: the median of each.
struct SideBySide {
    double pattern;
    double random;
    bool keyed;  // the pattern's bag, at the end
};

SideBySide AddAndFindInTurn(FirstKeys pattern, FirstKeys random, Face face, Rounds rounds) {
    std::vector<double> patternSeconds;
    std::vector<double> randomSeconds;
    bool keyed = false;
    com::InterfacePtr<iTermhoard2> patternBag = NewBag();
    com::InterfacePtr<iTermhoard2> randomBag = NewBag();
    for (int round = 0; round < kRounds; ++round) {
        if (rounds == Rounds::kNewBags) {
            patternBag = NewBag();
            randomBag = NewBag();
        } else {
            patternBag->Clear();
            randomBag->Clear();
        }
        randomSeconds.push_back(AddAndFind(randomBag.get(), random, face).seconds);
        const Took took = AddAndFind(patternBag.get(), pattern, face);
        patternSeconds.push_back(took.seconds);
        keyed = took.keyed;
    }
    return {Median(patternSeconds), Median(randomSeconds), keyed};
}

void PrintGrowth(const Keys& random) {
    std::printf("one spread, both of n keys: add them all to a new bag, then find each (handles)\n");
    std::printf("%8s %14s %14s %8s %18s %8s\n", "strings", "colliding ms", "random ms", "ratio", "undefended ms",
                "ratio");
    const Keys colliding = KeysOf(OneSpread(kKeys));
    for (uint32_t count = 1024; count <= kKeys; count *= 2) {
        const FirstKeys someColliding{colliding, count};
        const FirstKeys someRandom{random, count};
        const SideBySide took = AddAndFindInTurn(someColliding, someRandom, Face::kHandles, Rounds::kNewBags);
        std::printf("%8u %14.3f %14.3f %8.2f", count, took.pattern * 1e3, took.random * 1e3, took.pattern / took.random);
        if (count <= kMostUndefended) {
            const com::ScopedRandomSource none(&NoRandomBytes);
            const com::InterfacePtr<iTermhoard2> bag = NewBag();
            const double undefended = AddAndFind(bag.get(), someColliding, Face::kHandles).seconds;
            std::printf(" %18.1f %8.0f", undefended * 1e3, undefended / took.random);
        }
        std::printf("\n");
    }
}

const char* NameOf(Face face) { return face == Face::kHandles ? "handles" : "bytes"; }
const char* NameOf(Rounds rounds) { return rounds == Rounds::kNewBags ? "new bag" : "cleared"; }

// One row of the pattern table: the pattern against random keys in the
// same face and rounds.
void PrintRow(const char* pattern, double seconds, double baseline, Face face, const char* rounds, bool keyed) {
    std::printf("%-30s %-8s %-8s %10.2f %10.2f %7.2f %6s\n", pattern, NameOf(face), rounds, seconds * 1e3,
                baseline * 1e3, seconds / baseline, keyed ? "yes" : "no");
}

// The flood bag: groups of kFloodGroup on one spread each, with new random
// strings between them, kKeys strings in all; and the lookups that aim at
// it, each group's deepest string and a string alike that it lacks, in turn;
// and for random keys, as many stored strings in the same turn, so that as
// many chains are hot in the caches.
struct LookupFlood {
    Keys stored;
    Keys lookups;
    Keys randomLookups;
};
LookupFlood MakeLookupFlood(const Keys& randomKeys) {
    std::mt19937 random(7);
    std::vector<std::string> stored;
    std::vector<std::string> lookups;
    for (uint32_t group = 0; stored.size() < kKeys; ++group) {
        for (uint32_t k = 0; k < kFloodGroup && stored.size() < kKeys; ++k) stored.push_back(GroupKey(group, k, kFloodGroup + 1));
        lookups.push_back(GroupKey(group, 0, kFloodGroup + 1));
        lookups.push_back(GroupKey(group, kFloodGroup, kFloodGroup + 1));
        for (uint32_t i = 0; i < kFillersPerFloodGroup && stored.size() < kKeys; ++i) stored.push_back(RandomText(random, kLength));
    }
    std::vector<std::string> flood;
    for (uint32_t i = 0; i < kKeys; ++i) flood.push_back(lookups[i % lookups.size()]);
    std::vector<std::string> randomFlood;
    for (uint32_t i = 0; i < kKeys; ++i) randomFlood.push_back(randomKeys[(i % lookups.size()) * 29 % kKeys].bytes);
    return {KeysOf(stored), KeysOf(flood), KeysOf(randomFlood)};
}

// Lookups alone on a bag built afresh (and not timed) for each round: the
// seconds, and whether the bag ended keyed.
Took LookupsAlone(const Keys& stored, const Keys& lookups, Face face) {
    com::InterfacePtr<iTermhoard2> bag = NewBag();
    for (const Key& key : stored) Add(bag.get(), key, face);
    if (BagInspector(bag.get()).Keyed()) std::printf("the Adds alone switched the bag!\n");
    const auto start = Clock::now();
    int32_t found = 0;
    for (const Key& key : lookups) found += Find(bag.get(), key, face) >= 0;
    const double seconds = SecondsSince(start);
    if (found == 0) std::printf("found nothing!\n");
    return {seconds, BagInspector(bag.get()).Keyed()};
}

SideBySide LookupsAloneInTurn(const LookupFlood& flood, const Keys& random, Face face) {
    std::vector<double> floodSeconds;
    std::vector<double> randomSeconds;
    bool keyed = false;
    for (int round = 0; round < kRounds; ++round) {
        randomSeconds.push_back(LookupsAlone(random, flood.randomLookups, face).seconds);
        const Took took = LookupsAlone(flood.stored, flood.lookups, face);
        floodSeconds.push_back(took.seconds);
        keyed = took.keyed;
    }
    return {Median(floodSeconds), Median(randomSeconds), keyed};
}

void PrintPatterns(const Keys& random) {
    std::printf("\n%u keys of %zu bytes: add them all, then find each; lookups alone: %u Finds\n", kKeys, kLength,
                kKeys);
    std::printf("%-30s %-8s %-8s %10s %10s %7s %6s\n", "pattern", "face", "rounds", "ms", "random ms", "ratio",
                "keyed");
    struct Pattern {
        std::string name;
        Keys keys;
    };
    std::vector<Pattern> patterns;
    patterns.push_back({"one spread", KeysOf(OneSpread(kKeys))});
    for (const uint32_t size : {2u, 3u, 4u, 8u, 24u})
        patterns.push_back({"groups of " + std::to_string(size) + ", alike but last 8", KeysOf(Groups(size))});
    for (const Face face : {Face::kHandles, Face::kBytes}) {
        for (const Rounds rounds : {Rounds::kNewBags, Rounds::kCleared}) {
            for (const Pattern& pattern : patterns) {
                const SideBySide took = AddAndFindInTurn(All(pattern.keys), All(random), face, rounds);
                PrintRow(pattern.name.c_str(), took.pattern, took.random, face, NameOf(rounds), took.keyed);
            }
        }
    }
    const LookupFlood flood = MakeLookupFlood(random);
    for (const Face face : {Face::kHandles, Face::kBytes}) {
        const SideBySide took = LookupsAloneInTurn(flood, random, face);
        PrintRow("lookups alone, chains of 6", took.pattern, took.random, face, "lookups", took.keyed);
    }
}

}  // namespace

int main() {
    const Keys random = KeysOf(RandomTexts(kKeys, kKeys));
    PrintGrowth(random);
    PrintPatterns(random);
    return 0;
}
