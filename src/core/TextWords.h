// A text read four bytes at a time, as the spread and the compare of the
// bag's lookups read it: little-endian words, the last short one zero above;
// and copied into the bag in whole words.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text_words {

inline uint32_t Word(const void* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void PutWord(void* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

// The whole of a text of 1 to 3 bytes as a word, zero above: three byte
// loads, two of them the same when there are fewer. Inline: a call costs
// the lookups of such texts more than the loads.
inline uint32_t ShortText(const void* text, std::size_t size) {
    assert(size >= 1 && size <= 3);
    const auto* bytes = static_cast<const unsigned char*>(text);
    return uint32_t{bytes[0]} | uint32_t{bytes[size / 2]} << (8 * (size / 2)) | uint32_t{bytes[size - 1]} << (8 * (size - 1));
}

// The last size % 4 bytes of a text of size bytes (1 to 3 of them), zero
// above. With a whole word in the text, one load of its last word, which
// overlaps the word before, shifted down. No loop whose length varies with
// the text, which words of every length would mispredict.
inline uint32_t Tail(const void* text, std::size_t size) {
    const std::size_t left = size % 4;
    assert(left != 0);
    if (size < 4) return ShortText(text, size);
    return Word(static_cast<const unsigned char*>(text) + size - 4) >> (8 * (4 - left));
}

inline uint64_t Pair(const void* bytes) {
    uint64_t pair;
    std::memcpy(&pair, bytes, sizeof pair);
    return pair;
}

inline void PutPair(void* at, uint64_t pair) { std::memcpy(at, &pair, sizeof pair); }

// Copies a text of size bytes as the bag stores it. A C runtime's memcpy is
// a call into another DLL that costs more than the copy of a short text, so
// texts up to kCopiedInPairs bytes go in moves of 8 bytes (4 below 8), the
// last one overlapping the one before, and texts under 4 bytes byte by
// byte; longer ones with memcpy.
constexpr std::size_t kCopiedInPairs = 256;
inline void CopyText(void* to, const char* from, std::size_t size) {
    auto* at = static_cast<unsigned char*>(to);
    if (size >= 8 && size <= kCopiedInPairs) {
        const std::size_t last = size - 8;
        for (std::size_t i = 0; i < last; i += 8) PutPair(at + i, Pair(from + i));
        PutPair(at + last, Pair(from + last));
    } else if (size >= 4 && size < 8) {
        PutWord(at, Word(from));
        PutWord(at + size - 4, Word(from + size - 4));
    } else if (size > kCopiedInPairs) {
        std::memcpy(at, from, size);
    } else if (size != 0) {
        // One to three bytes: the first, the middle and the last cover them.
        at[0] = static_cast<unsigned char>(from[0]);
        at[size / 2] = static_cast<unsigned char>(from[size / 2]);
        at[size - 1] = static_cast<unsigned char>(from[size - 1]);
    }
}

}  // namespace text_words
