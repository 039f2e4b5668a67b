// The keys of one workload: N distinct strings to store, in the order they
// are stored and allocated in that order, as a caller that received them so
// holds them; N other distinct strings of the same shape that are never
// stored; and a shuffled index into each for the lookups. The same bytes for
// every peer, and the same in every process that asks for the same kind and N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KeySet {
    std::string name;  // "len8", "words", ...
    std::vector<std::string> present;  // in insertion order
    // From the same band of hash values as present: misses of another shape
    // land in empty buckets and flatter the figure.
    std::vector<std::string> absent;
    // A user's lookups do not come in insertion order, and lookups that do
    // let the processor's prefetching hide the misses: a permutation of the
    // indices of present, and one of absent.
    std::vector<uint32_t> lookupOrder;
    std::vector<uint32_t> missOrder;
};

// Every kind of key, in the order the benchmark runs them:
// - "len8", "len12", "len16", "len64": random letters and digits of exactly
//   that many bytes (no zero byte, so every peer can take them);
// - "words": real words, shuffled, the misses the same words with a mark
//   that no word carries (fewer than N when the word list is short);
// - "numbers", "ids", "urls": keys as programs make them, differing only in a
//   number at their end (decimal text, "ID" and seven zero-padded digits, a
//   long common prefix and the number), the even numbers stored in ascending
//   order and the odd ones the misses.
const std::vector<std::string>& KeyKinds();

// Measured for memory alone: "mix", kMixShort random 12-byte keys with a
// string of kMixLongBytes after every kMixEvery of them, and "mix-short",
// the same short keys alone.
constexpr std::size_t kMixShort = 30000;
constexpr std::size_t kMixEvery = 100;
constexpr std::size_t kMixLongBytes = 100 * 1024;

// The keys of one kind; words come from the given list.
KeySet MakeKeySet(const std::string& kind, std::size_t count, const std::vector<std::string>& words);

// The distinct lines of a text file (empty when it cannot be read).
std::vector<std::string> ReadWordList(const std::string& path);
