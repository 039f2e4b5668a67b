// A text read four bytes at a time, as the spread and the compare of the
// bag's lookups read it: little-endian words, the last short one zero above.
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
// loads, two of them the same when there are fewer. Out of line, so that
// the lookups of longer texts carry nothing of it.
[[gnu::noinline]] inline uint32_t ShortText(const void* text, std::size_t size) {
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

// Copies a text of size bytes. Up to 16 bytes in whole words, the last ones
// overlapping the words before, since a C runtime's memcpy of a dozen bytes
// is a call into another DLL that costs more than the copy; longer texts
// with memcpy.
inline void CopyText(void* to, const char* from, std::size_t size) {
    auto* at = static_cast<unsigned char*>(to);
    if (size >= 4 && size <= 16) {
        const uint32_t first = Word(from);
        const uint32_t last = Word(from + size - 4);
        if (size > 8) {
            const uint32_t second = Word(from + 4);
            const uint32_t beforeLast = Word(from + size - 8);
            PutWord(at + 4, second);
            PutWord(at + size - 8, beforeLast);
        }
        PutWord(at, first);
        PutWord(at + size - 4, last);
    } else if (size != 0) {
        std::memcpy(at, from, size);
    }
}

}  // namespace text_words
