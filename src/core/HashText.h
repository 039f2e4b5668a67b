// Two unkeyed hashes of a text.
//
// HashText is the bag's defined hash: a 31-bit multiplicative hash of the
// bytes, taken as unsigned; the multiplier is the top rung of the capacity
// ladder. Byte by byte it is h = h * M + byte from h = 1, so h is a
// polynomial in M: eight bytes fold in at once as h * M^8 + b0 * M^7 + ... +
// b7, whose eight products do not wait for each other, and four bytes fold
// the same way. It weighs each byte by about a power of 5 of its distance
// from the end, so texts that differ only in their last bytes share few
// values: it picks no bucket, and the bag stores it nowhere.
//
// SpreadOf picks the bucket and the mark until a bag switches to its keyed
// hash (KeyedSpread.h): each 32-bit word of the text (the
// last, short one padded with zeros) is xored into the state, which is then
// multiplied by an odd constant, a bijection that carries every bit upwards;
// the length and a final avalanche bring every bit down again. Texts that
// differ in any one word never share a state before the avalanche, so keys
// that differ only at their end spread as well as random ones. Being public
// and unkeyed, it can be steered: its steps are public so that tests can
// craft texts that collide under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hash_text {

constexpr uint32_t kMultiplier = 1610612741u;

constexpr uint32_t Power(int exponent) {
    uint32_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= kMultiplier;
    return power;
}

inline uint32_t FoldEight(uint32_t hash, const unsigned char* b) {
    return hash * Power(8) + (b[0] * Power(7) + b[1] * Power(6)) + (b[2] * Power(5) + b[3] * Power(4)) +
           (b[4] * Power(3) + b[5] * Power(2)) + (b[6] * Power(1) + uint32_t{b[7]});
}

inline uint32_t FoldFour(uint32_t hash, const unsigned char* b) {
    return hash * Power(4) + (b[0] * Power(3) + b[1] * Power(2)) + (b[2] * Power(1) + uint32_t{b[3]});
}

}  // namespace hash_text

namespace spread {

// 2^32 divided by the golden ratio, made odd: consecutive words land far apart.
constexpr uint32_t kWordMultiplier = 0x9E3779B1u;
constexpr uint32_t kStart = 0;
// Odd multipliers of the final avalanche, chosen for it by search: with the
// shifts between them every input bit reaches every output bit.
constexpr uint32_t kAvalancheFirst = 0x85EBCA6Bu;
constexpr uint32_t kAvalancheSecond = 0xC2B2AE35u;

inline uint32_t Word(const unsigned char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline uint32_t Step(uint32_t state, uint32_t word) { return (state ^ word) * kWordMultiplier; }

// The length tells "a" from "a\0", whose padded last words are equal; the
// rest is the usual 32-bit avalanche (every input bit flips about half of
// the output bits).
inline uint32_t Finish(uint32_t state, std::size_t length) {
    state ^= static_cast<uint32_t>(length);
    state ^= state >> 16;
    state *= kAvalancheFirst;
    state ^= state >> 13;
    state *= kAvalancheSecond;
    state ^= state >> 16;
    return state;
}

}  // namespace spread

struct TextHashes {
    int32_t hash;     // HashText
    uint32_t spread;  // SpreadOf
};

// One loop over the bytes for either hash (or both).
template <bool kHash, bool kSpread>
inline TextHashes HashPass(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    uint32_t hash = 1;
    uint32_t state = spread::kStart;
    for (; left >= 8; left -= 8, bytes += 8) {
        if constexpr (kHash) hash = hash_text::FoldEight(hash, bytes);
        if constexpr (kSpread) state = spread::Step(spread::Step(state, spread::Word(bytes)), spread::Word(bytes + 4));
    }
    if (left >= 4) {
        if constexpr (kHash) hash = hash_text::FoldFour(hash, bytes);
        if constexpr (kSpread) state = spread::Step(state, spread::Word(bytes));
        left -= 4;
        bytes += 4;
    }
    if (left > 0) {
        uint32_t last = 0;
        for (std::size_t i = 0; i < left; ++i) {
            if constexpr (kHash) hash = hash * hash_text::kMultiplier + bytes[i];
            last |= uint32_t{bytes[i]} << (8 * i);
        }
        if constexpr (kSpread) state = spread::Step(state, last);
    }
    return {static_cast<int32_t>(hash & 0x7FFFFFFFu), spread::Finish(state, text.size())};
}

inline int32_t HashText(std::string_view text) { return HashPass<true, false>(text).hash; }
inline uint32_t SpreadOf(std::string_view text) { return HashPass<false, true>(text).spread; }
