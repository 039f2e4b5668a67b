// The unkeyed spread, which picks the bucket and the mark until a bag switches
// to its keyed hash (KeyedSpread.h): each 32-bit word of the text (the last,
// short one padded with zeros) is xored into the state, which is then
// multiplied by an odd constant, a bijection that carries every bit upwards;
// the length and a final avalanche bring every bit down again. Texts that
// differ in any one word never share a state before the avalanche, so keys
// that differ only at their end spread as well as random ones. Being public
// and unkeyed, it can be steered: its steps are public so that tests can
// craft texts that collide under it.
#pragma once

#include "core/TextWords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace spread {

// 2^32 divided by the golden ratio, made odd: consecutive words land far apart.
constexpr uint32_t kWordMultiplier = 0x9E3779B1u;
constexpr uint32_t kStart = 0;
// Odd multipliers of the final avalanche, chosen for it by search: with the
// shifts between them every input bit reaches every output bit.
constexpr uint32_t kAvalancheFirst = 0x85EBCA6Bu;
constexpr uint32_t kAvalancheSecond = 0xC2B2AE35u;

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

inline uint32_t SpreadOf(std::string_view text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    uint32_t state = spread::kStart;
    // Eight bytes a turn: two words whose loads do not wait for each other.
    for (; left >= 8; left -= 8, bytes += 8)
        state = spread::Step(spread::Step(state, text_words::Word(bytes)), text_words::Word(bytes + 4));
    if (left >= 4) {
        state = spread::Step(state, text_words::Word(bytes));
        left -= 4;
    }
    if (left > 0) state = spread::Step(state, text_words::Tail(text.data(), text.size()));
    return spread::Finish(state, text.size());
}
