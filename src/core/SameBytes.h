// Byte-string equality as the bag's lookups need it.
#pragma once

#include "core/TextWords.h"

#include <cstddef>
#include <cstdint>

// How many leading bytes of two texts of size bytes each are equal, as far
// as a compare four bytes at a time in place sees it: size when all are, else
// the offset of the first word (or of the last one to three bytes) that
// differs. The C runtime's memcmp may go byte by byte, and texts usually
// differ in their first word.
inline std::size_t SameLeadingBytes(const char* left, const char* right, std::size_t size) {
    std::size_t i = 0;
    for (; i + sizeof(uint32_t) <= size; i += sizeof(uint32_t)) {
        if (text_words::Word(left + i) != text_words::Word(right + i)) return i;
    }
    if (i == size) return size;
    return text_words::Tail(left, size) == text_words::Tail(right, size) ? size : i;
}
