// A keyed hash of a text for picking buckets, so that whoever chooses the
// keys cannot steer them into one chain without knowing the bag's key: a
// 32-bit keyed short-input hash with a 64-bit key, one compression round per
// 32-bit word and three finishing rounds (the 1-3 variant of the half-width
// add-rotate-xor design).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct SpreadKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

namespace keyed_spread {

constexpr uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

struct State {
    uint32_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = RotateLeft(v1, 5);
        v1 ^= v0;
        v0 = RotateLeft(v0, 16);
        v2 += v3;
        v3 = RotateLeft(v3, 8);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 7);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v2;
        v2 = RotateLeft(v2, 16);
    }
    void Absorb(uint32_t word) {
        v3 ^= word;
        Round();
        v0 ^= word;
    }
};

}  // namespace keyed_spread

inline uint32_t KeyedSpreadOf(std::string_view text, SpreadKey key) {
    keyed_spread::State state{key.low, key.high, 0x6C796765u ^ key.low, 0x74656462u ^ key.high};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    for (; left >= 4; left -= 4, bytes += 4) {
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        state.Absorb(word);
    }
    // The last word: the bytes left over, and the length's low byte on top.
    uint32_t last = static_cast<uint32_t>(text.size()) << 24;
    for (std::size_t i = 0; i < left; ++i) last |= uint32_t{bytes[i]} << (8 * i);
    state.Absorb(last);
    state.v2 ^= 0xFFu;
    state.Round();
    state.Round();
    state.Round();
    return state.v1 ^ state.v3;
}
