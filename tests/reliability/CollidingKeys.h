// Distinct keys that all share one HashText value. "aaz" and "ce4" hash
// alike, and since the hash only multiplies and adds, two equal-length blocks
// with equal hashes keep them equal after any common prefix and before any
// common suffix: every sequence of k such blocks collides with every other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view kCollidingBlocks[2] = {"aaz", "ce4"};

// The key whose i-th block is chosen by bit i of pattern, after prefix.
inline std::string CollidingKey(uint32_t pattern, int blocks, std::string_view prefix = {}) {
    std::string key(prefix);
    for (int i = 0; i < blocks; ++i) key += kCollidingBlocks[(pattern >> i) & 1u];
    return key;
}
