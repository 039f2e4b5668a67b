// How the time to add n strings and then find each of them grows with n
// when they all share one unkeyed spread, next to random strings of the same
// length: with the bag's defence (its keyed hash after the first long walk)
// and, up to a size that still ends in seconds, without it (no random bytes,
// so the bag stays on one chain). Run it by hand on a quiet machine (README,
// Reliability).
#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/RandomSource.h"
#include "abi/StringHandle.h"
#include "termhoard.h"
#include "reliability/CollidingKeys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBlocks = 16;                     // 65,536 colliding keys of 128 bytes
constexpr uint32_t kMostUndefended = 16384;      // one chain of n costs n * n / 2 compares
constexpr int kRuns = 5;

bool NoRandomBytes(void*, std::size_t) { return false; }

std::vector<com::UniqueString> Handles(const std::vector<std::string>& keys) {
    std::vector<com::UniqueString> handles;
    for (const std::string& key : keys) {
        handles.emplace_back();
        com::CopyBytes(key, *handles.back().put());
    }
    return handles;
}

std::vector<std::string> CollidingKeys(uint32_t count) {
    std::vector<std::string> keys;
    for (uint32_t pattern = 0; pattern < count; ++pattern) keys.push_back(SpreadCollidingKey(pattern, kBlocks));
    return keys;
}

std::vector<std::string> RandomKeys(uint32_t count) {
    std::mt19937 random(count);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key(8 * kBlocks, '\0');
        for (char& c : key) c = static_cast<char>(byte(random));
        keys.push_back(key);
    }
    return keys;
}

// Seconds to add every key to a new bag and then find every one, the median
// of a few runs.
double SecondsToAddAndFind(const std::vector<std::string>& keys, int runs) {
    const std::vector<com::UniqueString> handles = Handles(keys);
    std::vector<double> took;
    for (int run = 0; run < runs; ++run) {
        com::InterfacePtr<iTermhoard> bag;
        com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
        const auto start = std::chrono::steady_clock::now();
        for (const com::UniqueString& handle : handles) bag->Add(handle.address());
        int32_t found = 0;
        for (const com::UniqueString& handle : handles) found += bag->Find(handle.address()) >= 0;
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (bag->Count() != static_cast<int32_t>(keys.size()) || found != bag->Count()) std::printf("lost strings!\n");
        took.push_back(seconds.count());
    }
    std::sort(took.begin(), took.end());
    return took[took.size() / 2];
}

}  // namespace

int main() {
    std::printf("%8s %14s %14s %8s %18s %8s\n", "strings", "colliding ms", "random ms", "ratio", "undefended ms",
                "ratio");
    for (uint32_t count = 1024; count <= (1u << kBlocks); count *= 2) {
        const std::vector<std::string> colliding = CollidingKeys(count);
        const double defended = SecondsToAddAndFind(colliding, kRuns);
        const double random = SecondsToAddAndFind(RandomKeys(count), kRuns);
        std::printf("%8u %14.3f %14.3f %8.2f", count, defended * 1e3, random * 1e3, defended / random);
        if (count <= kMostUndefended) {
            const com::ScopedRandomSource none(&NoRandomBytes);
            const double undefended = SecondsToAddAndFind(colliding, 1);
            std::printf(" %18.1f %8.0f", undefended * 1e3, undefended / random);
        }
        std::printf("\n");
    }
    return 0;
}
