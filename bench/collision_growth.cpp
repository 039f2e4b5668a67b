// How the time to add n strings grows with n when they all share one spread
// (one chain), next to random strings of the same length. Run it by hand on a
// quiet machine (README, Reliability).
#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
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

constexpr int kBlocks = 14;  // 16384 colliding keys of 112 bytes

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

// Seconds to add every key to a new bag, the best of a few runs.
double SecondsToAdd(const std::vector<std::string>& keys) {
    const std::vector<com::UniqueString> handles = Handles(keys);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        com::InterfacePtr<iTermhoard> bag;
        com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
        const auto start = std::chrono::steady_clock::now();
        for (const com::UniqueString& handle : handles) bag->Add(handle.address());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (bag->Count() != static_cast<int32_t>(keys.size())) std::printf("lost strings!\n");
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    std::printf("%8s %14s %14s %10s\n", "strings", "colliding ms", "random ms", "ratio");
    double previousColliding = 0, previousRandom = 0;
    for (uint32_t count = 1000; count <= (1u << kBlocks); count *= 2) {
        const double colliding = SecondsToAdd(CollidingKeys(count));
        const double random = SecondsToAdd(RandomKeys(count));
        std::printf("%8u %14.3f %14.3f %10.1f", count, colliding * 1e3, random * 1e3, colliding / random);
        if (previousColliding > 0)
            std::printf("   x%.1f / x%.1f per doubling", colliding / previousColliding, random / previousRandom);
        std::printf("\n");
        previousColliding = colliding;
        previousRandom = random;
    }
    return 0;
}
