// The keys of one workload: N distinct strings to store, the same strings in
// another order to look them up in, and N other distinct strings of the same
// shape that are never stored; the same bytes for every peer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct KeySet {
    std::string name;  // "len8", "words", ...
    std::vector<std::string> present;  // in insertion order
    // present shuffled: a user's lookups do not come in insertion order, and
    // lookups that do let the processor's prefetching hide the misses.
    std::vector<std::string> lookups;
    // Shuffled too, and from the same band of hash values as present: misses
    // of another shape land in empty buckets and flatter the figure.
    std::vector<std::string> absent;
};

// Random keys of exactly length bytes drawn from letters and digits (no zero
// byte, so every peer can take them), in random order.
KeySet RandomKeys(std::size_t count, std::size_t length, unsigned seed);

// Real words from a word list, shuffled; the misses are the same words with a
// mark appended that no word carries. Fewer than count when the list is short.
KeySet WordKeys(const std::vector<std::string>& words, std::size_t count, unsigned seed);

// Keys as programs make them, differing only in a number at their end: the
// even numbers 0, 2, ... are stored in ascending order and the odd ones are
// the misses. "numbers" writes them as decimal text, "ids" as "ID" and seven
// zero-padded digits, "urls" after a long common prefix.
const std::vector<std::string>& NumberedKeyKinds();
KeySet NumberedKeys(const std::string& kind, std::size_t count, unsigned seed);

// The distinct lines of a text file (empty when it cannot be read).
std::vector<std::string> ReadWordList(const std::string& path);
