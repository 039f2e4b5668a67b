// The keys of one workload: N distinct strings to store and N other distinct
// strings that are never stored, the same bytes for every peer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct KeySet {
    std::string name;  // "len8", "words", ...
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Random keys of exactly length bytes drawn from letters and digits (no zero
// byte, so every peer can take them), in random order.
KeySet RandomKeys(std::size_t count, std::size_t length, unsigned seed);

// Real words from a word list, shuffled; the misses are the same words with a
// mark appended that no word carries. Fewer than count when the list is short.
KeySet WordKeys(const std::vector<std::string>& words, std::size_t count, unsigned seed);

// The distinct lines of a text file (empty when it cannot be read).
std::vector<std::string> ReadWordList(const std::string& path);
