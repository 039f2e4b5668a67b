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

// The last size % 4 bytes of a text of size bytes (1 to 3 of them), zero
// above. With a whole word in the text, one load of its last word, which
// overlaps the word before, shifted down; else three byte loads, two of
// them the same when there are fewer. No loop whose length varies with the
// text, which words of every length would mispredict.
inline uint32_t Tail(const void* text, std::size_t size) {
    const std::size_t left = size % 4;
    assert(left != 0);
    const auto* bytes = static_cast<const unsigned char*>(text);
    if (size >= 4) return Word(bytes + size - 4) >> (8 * (4 - left));
    return uint32_t{bytes[0]} | uint32_t{bytes[left / 2]} << (8 * (left / 2)) | uint32_t{bytes[left - 1]} << (8 * (left - 1));
}

}  // namespace text_words
