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
//
// Any spread at all: the avalanche and each step are bijections, so the
// state before the avalanche follows from the spread and the length, and the
// last word from that state and the state before it. Keys alike but for
// their last two words can be aimed at any bucket, and groups of them at
// buckets apart at every rung.
#pragma once

#include "core/Spread.h"
#include "entry/HashText.h"

#include <cstddef>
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

namespace crafting {

// The inverse of an odd number modulo 2^32 (each Newton step doubles the
// bits that are right).
constexpr uint32_t InverseOf(uint32_t odd) {
    uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
    return inverse;
}

// Undoes state ^= state >> shift.
constexpr uint32_t UnshiftXor(uint32_t value, int shift) {
    uint32_t state = value;
    for (int bits = shift; bits < 32; bits += shift) state = value ^ (state >> shift);
    return state;
}

// The state before spread::Finish that gives spread for a text of length bytes.
constexpr uint32_t StateBeforeFinish(uint32_t spread, std::size_t length) {
    uint32_t state = UnshiftXor(spread, 16);
    state *= InverseOf(spread::kAvalancheSecond);
    state = UnshiftXor(state, 13);
    state *= InverseOf(spread::kAvalancheFirst);
    state = UnshiftXor(state, 16);
    return state ^ static_cast<uint32_t>(length);
}

}  // namespace crafting

// The key of prefix (a multiple of 8 bytes long), then the word first, then
// the one word that gives the key this spread.
inline std::string KeyOfSpread(std::string_view prefix, uint32_t first, uint32_t spread) {
    uint32_t state = spread::kStart;
    for (std::size_t at = 0; at < prefix.size(); at += 4)
        state = spread::Step(state, text_words::Word(prefix.data() + at));
    state = spread::Step(state, first);
    const std::size_t length = prefix.size() + 8;
    const uint32_t last = crafting::StateBeforeFinish(spread, length) * crafting::InverseOf(spread::kWordMultiplier) ^ state;
    std::string key(prefix);
    char words[8];
    std::memcpy(words, &first, 4);
    std::memcpy(words + 4, &last, 4);
    return key.append(words, sizeof words);
}

// Spreads whose buckets lie apart at every rung for as long as they are
// fewer than the buckets: the k-th is k with its bits reversed, so the first
// 2^j of them split the range into 2^j equal parts.
inline uint32_t SpreadApart(uint32_t k) {
    uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit) reversed |= ((k >> bit) & 1u) << (31 - bit);
    return reversed;
}
