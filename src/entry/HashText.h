// HashText, the hash an entry's Hash field holds: a 31-bit multiplicative
// hash of the bytes, taken as unsigned; the multiplier is the top rung of the
// capacity ladder. Byte by byte it is h = h * M + byte from h = 1, so h is a
// polynomial in M: eight bytes fold in at once as h * M^8 + b0 * M^7 + ... +
// b7, whose eight products do not wait for each other, and four bytes fold
// the same way. It weighs each byte by about a power of 5 of its distance
// from the end, so texts that differ only in their last bytes share few
// values: the bag picks its buckets with the spread (core/Spread.h) and
// stores this hash nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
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

inline int32_t HashText(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    uint32_t hash = 1;
    for (; left >= 8; left -= 8, bytes += 8) hash = hash_text::FoldEight(hash, bytes);
    if (left >= 4) {
        hash = hash_text::FoldFour(hash, bytes);
        left -= 4;
        bytes += 4;
    }
    for (std::size_t i = 0; i < left; ++i) hash = hash * hash_text::kMultiplier + bytes[i];
    return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}
