// Byte-string equality as the bag's lookups need it.
#pragma once

#include "core/TextWords.h"

#include <cstddef>
#include <cstdint>

// How many leading bytes of two texts of 0 to 3 bytes each are equal, as
// SameLeadingBytes counts them (all or none): byte by byte, which leaves a
// walk's loop nothing to compute ahead for the longer texts it mostly
// compares.
inline std::size_t SameShortText(const char* left, const char* right, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (left[i] != right[i]) return 0;
    }
    return size;
}

// How many leading bytes of two texts of size bytes each are equal, as far
// as a compare four bytes at a time in place sees it: size when all are, else
// the offset of the first word (or of the last one to three bytes) that
// differs. The C runtime's memcmp may go byte by byte, and texts usually
// differ in their first word. The last one to three bytes are compared in
// the text's last word, which overlaps words already found equal, so the
// compare stays a load and a test whatever the length.
inline std::size_t SameLeadingBytes(const char* left, const char* right, std::size_t size) {
    constexpr std::size_t kWord = sizeof(uint32_t);
    if (size < kWord) return SameShortText(left, right, size);
    // Every word before the last, then the last, which overlaps the one
    // before unless size is a multiple of four.
    const std::size_t last = size - kWord;
    std::size_t i = 0;
    for (; i < last; i += kWord) {
        if (text_words::Word(left + i) != text_words::Word(right + i)) return i;
    }
    return text_words::Word(left + last) == text_words::Word(right + last) ? size : i;
}
