// Distinct keys that all share one hash.
//
// Under HashText: "aaz" and "ce4" hash alike, and since the hash only
// multiplies and adds, two equal-length blocks with equal hashes keep them
// equal after any common prefix and before any common suffix: every
// sequence of k such blocks collides with every other.
//
// Under the spread, which picks the bucket: a block of two words (w0, w1)
// takes the state s to ((s ^ w0) * K ^ w1) * K, so for any other first word
// v0 the second word v1 = w1 ^ (s ^ w0) * K ^ (s ^ v0) * K leads to the same
// state. The state after each block is then the same for every key, so a
// pair of such blocks at every position gives 2^k keys of one spread: one
// chain in any table.
#pragma once

#include "core/Spread.h"
#include "entry/HashText.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr std::string_view kCollidingBlocks[2] = {"aaz", "ce4"};

// The key whose i-th block is chosen by bit i of pattern, after prefix.
inline std::string CollidingKey(uint32_t pattern, int blocks, std::string_view prefix = {}) {
    std::string key(prefix);
    for (int i = 0; i < blocks; ++i) key += kCollidingBlocks[(pattern >> i) & 1u];
    return key;
}

// The key of 8 * blocks bytes whose i-th block is the plain or the crafted
// one by bit i of pattern; all of them share one spread.
inline std::string SpreadCollidingKey(uint32_t pattern, int blocks) {
    std::string key;
    uint32_t state = spread::kStart;
    for (int i = 0; i < blocks; ++i) {
        const uint32_t plain[2] = {0x61616161u + static_cast<uint32_t>(i), 0x7A7A7A7Au};
        uint32_t words[2] = {plain[0], plain[1]};
        if ((pattern >> i) & 1u) {
            words[0] = plain[0] ^ 0x01010101u;
            words[1] = plain[1] ^ spread::Step(state, plain[0]) ^ spread::Step(state, words[0]);
        }
        char bytes[8];
        std::memcpy(bytes, words, sizeof bytes);
        key.append(bytes, sizeof bytes);
        state = spread::Step(spread::Step(state, plain[0]), plain[1]);
    }
    return key;
}
