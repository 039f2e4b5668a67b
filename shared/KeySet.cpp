#include "shared/KeySet.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory_resource>
#include <numeric>
#include <random>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomString(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text(length, '\0');
    for (char& c : text) c = kAlphabet[pick(random)];
    return text;
}

std::vector<uint32_t> ShuffledIndices(std::size_t count, std::mt19937& random) {
    std::vector<uint32_t> indices(count);
    std::iota(indices.begin(), indices.end(), 0u);
    std::shuffle(indices.begin(), indices.end(), random);
    return indices;
}

// The lookups: the stored keys and the misses, each through a shuffled index.
void ShuffleLookups(KeySet& keys, unsigned seed) {
    std::mt19937 random(seed);
    keys.lookupOrder = ShuffledIndices(keys.present.size(), random);
    keys.missOrder = ShuffledIndices(keys.absent.size(), random);
}

std::string NumberedKey(const std::string& kind, std::size_t number) {
    char text[64];
    if (kind == "ids") {
        std::snprintf(text, sizeof text, "ID%07zu", number);
    } else if (kind == "urls") {
        std::snprintf(text, sizeof text, "https://www.example.com/catalogue/items/%zu", number);
    } else {
        std::snprintf(text, sizeof text, "%zu", number);
    }
    return text;
}

KeySet RandomKeys(std::size_t count, std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    KeySet keys{"len" + std::to_string(length), {}, {}, {}, {}};
    keys.present.reserve(count);
    keys.absent.reserve(count);
    // Views of the keys kept, which the reserved lists never move, in a set
    // whose nodes come from a few large blocks given back at once: a set of
    // copies, each node and copy allocated between two keys, would leave
    // holes between the keys too small for anything else, and a 32-bit
    // process would run out of address space for the containers at 10^7.
    std::pmr::monotonic_buffer_resource nodes;
    std::pmr::unordered_set<std::string_view> seen(&nodes);
    seen.reserve(2 * count);
    while (keys.absent.size() < count) {
        auto& list = keys.present.size() < count ? keys.present : keys.absent;
        list.push_back(RandomString(random, length));
        if (!seen.insert(list.back()).second) list.pop_back();
    }
    ShuffleLookups(keys, seed);
    return keys;
}

KeySet WordKeys(const std::vector<std::string>& words, std::size_t count, unsigned seed) {
    std::vector<std::string> shuffled = words;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    shuffled.resize(std::min(count, shuffled.size()));
    // Copied afresh, so that the stored words lie in memory in their order
    // (the shuffle moved the others' bytes around).
    KeySet keys{"words", {}, {}, {}, {}};
    keys.present.reserve(shuffled.size());
    for (const std::string& word : shuffled) keys.present.emplace_back(word.data(), word.size());
    keys.absent.reserve(shuffled.size());
    for (const std::string& word : shuffled) keys.absent.push_back(word + "~");
    ShuffleLookups(keys, seed);
    return keys;
}

KeySet NumberedKeys(const std::string& kind, std::size_t count, unsigned seed) {
    KeySet keys{kind, {}, {}, {}, {}};
    keys.present.reserve(count);
    keys.absent.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys.present.push_back(NumberedKey(kind, 2 * i));
        keys.absent.push_back(NumberedKey(kind, 2 * i + 1));
    }
    ShuffleLookups(keys, seed);
    return keys;
}

// The short keys with a long string after every kMixEvery of them, or alone.
KeySet MixKeys(const std::string& kind, unsigned seed) {
    KeySet keys = RandomKeys(kMixShort, 12, seed);
    keys.name = kind;
    keys.absent.clear();
    if (kind == "mix") {
        std::mt19937 random(seed);
        std::vector<std::string> mixed;
        for (std::size_t i = 0; i < keys.present.size(); ++i) {
            mixed.push_back(std::move(keys.present[i]));
            if ((i + 1) % kMixEvery == 0) mixed.push_back(RandomString(random, kMixLongBytes));
        }
        keys.present = std::move(mixed);
    }
    ShuffleLookups(keys, seed);
    return keys;
}

}  // namespace

const std::vector<std::string>& KeyKinds() {
    static const std::vector<std::string> kinds = {"len8", "len12", "len16", "len64", "words", "numbers", "ids", "urls"};
    return kinds;
}

KeySet MakeKeySet(const std::string& kind, std::size_t count, const std::vector<std::string>& words) {
    // A seed of the kind and N alone: a process started to measure one
    // workload draws the very keys of the run that started it.
    const auto seed = static_cast<unsigned>(std::hash<std::string>{}(kind) ^ count);
    if (kind.rfind("mix", 0) == 0) return MixKeys(kind, static_cast<unsigned>(std::hash<std::string>{}("mix")));
    if (kind.rfind("len", 0) == 0) return RandomKeys(count, std::stoul(kind.substr(3)), seed);
    if (kind == "words") return WordKeys(words, count, seed);
    return NumberedKeys(kind, count, seed);
}

std::vector<std::string> ReadWordList(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::unordered_set<std::string> seen;
    std::vector<std::string> words;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.find('~') == std::string::npos && seen.insert(line).second) words.push_back(line);
    }
    return words;
}
