// A keyed hash of a text for picking buckets, so that whoever chooses the
// keys cannot steer them into one chain without knowing the bag's key: the
// 1-3 variant of a published add-rotate-xor short-input hash (one
// compression round per word, three finishing rounds), in the width that
// the process computes fastest. A 64-bit process takes the full-width
// design, 64-bit words and a 128-bit key, whose one round per 8 bytes costs
// about what the unkeyed spread costs; a 32-bit process, where 64-bit
// rotations take several instructions each, takes its half-width variant,
// 32-bit words and the key's first 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct SpreadKey {
    uint32_t words[4] = {};
};

namespace keyed_spread {

template <class Word>
constexpr Word RotateLeft(Word value, int bits) {
    return static_cast<Word>((value << bits) | (value >> (8 * sizeof(Word) - bits)));
}

// The state of either width; only the rotations differ.
template <class Word, int kR1, int kR2, int kR3, int kR4, int kR5, int kR6>
struct State {
    Word v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = RotateLeft(v1, kR1);
        v1 ^= v0;
        v0 = RotateLeft(v0, kR2);
        v2 += v3;
        v3 = RotateLeft(v3, kR3);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, kR4);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, kR5);
        v1 ^= v2;
        v2 = RotateLeft(v2, kR6);
    }
    void Absorb(Word word, int rounds) {
        v3 ^= word;
        for (int i = 0; i < rounds; ++i) Round();
        v0 ^= word;
    }
};

using HalfState = State<uint32_t, 5, 16, 8, 7, 13, 16>;
using FullState = State<uint64_t, 13, 32, 16, 21, 17, 32>;

// Every whole word of the text, then the last one: the bytes left over and
// the length's low byte on top. Then the finishing rounds.
// Inline, as the unkeyed spread is: a call would cost every lookup a stack frame.
template <class Full, int kCompression, int kFinishing, class Word = decltype(Full::v0)>
[[gnu::always_inline]] inline Full Hash(Full state, std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    for (; left >= sizeof(Word); left -= sizeof(Word), bytes += sizeof(Word)) {
        Word word;
        std::memcpy(&word, bytes, sizeof word);
        state.Absorb(word, kCompression);
    }
    Word last = static_cast<Word>(static_cast<Word>(text.size()) << (8 * sizeof(Word) - 8));
    for (std::size_t i = 0; i < left; ++i) last |= static_cast<Word>(Word{bytes[i]} << (8 * i));
    state.Absorb(last, kCompression);
    state.v2 ^= 0xFFu;
    for (int i = 0; i < kFinishing; ++i) state.Round();
    return state;
}

}  // namespace keyed_spread

// The half-width design under the key's first 64 bits.
template <int kCompression = 1, int kFinishing = 3>
[[gnu::always_inline]] inline uint32_t HalfWidthSpreadOf(std::string_view text, const SpreadKey& key) {
    const uint32_t k0 = key.words[0];
    const uint32_t k1 = key.words[1];
    const keyed_spread::HalfState start{k0, k1, 0x6C796765u ^ k0, 0x74656462u ^ k1};
    const keyed_spread::HalfState end = keyed_spread::Hash<keyed_spread::HalfState, kCompression, kFinishing>(start, text);
    return end.v1 ^ end.v3;
}

// The full-width design under the whole key, all 64 bits of it; tests hold
// it to the design's published values.
template <int kCompression = 1, int kFinishing = 3>
[[gnu::always_inline]] inline uint64_t FullWidthHashOf(std::string_view text, const SpreadKey& key) {
    const uint64_t k0 = key.words[0] | uint64_t{key.words[1]} << 32;
    const uint64_t k1 = key.words[2] | uint64_t{key.words[3]} << 32;
    const keyed_spread::FullState start{k0 ^ 0x736F6D6570736575u, k1 ^ 0x646F72616E646F6Du, k0 ^ 0x6C7967656E657261u,
                                        k1 ^ 0x7465646279746573u};
    const keyed_spread::FullState end = keyed_spread::Hash<keyed_spread::FullState, kCompression, kFinishing>(start, text);
    return end.v0 ^ end.v1 ^ end.v2 ^ end.v3;
}

[[gnu::always_inline]] inline uint32_t FullWidthSpreadOf(std::string_view text, const SpreadKey& key) {
    const uint64_t hash = FullWidthHashOf(text, key);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

[[gnu::always_inline]] inline uint32_t KeyedSpreadOf(std::string_view text, const SpreadKey& key) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return FullWidthSpreadOf(text, key);
#else
    return HalfWidthSpreadOf(text, key);
#endif
}
