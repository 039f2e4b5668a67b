// Byte-string equality as the bag's lookups need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// How many leading bytes of two texts of size bytes each are equal, as far
// as a compare four bytes at a time in place sees it: size when all are, else
// the offset of the first word (or last byte) that differs. The C runtime's
// memcmp may go byte by byte, and texts usually differ in their first word.
inline std::size_t SameLeadingBytes(const char* left, const char* right, std::size_t size) {
    std::size_t i = 0;
    for (; i + sizeof(uint32_t) <= size; i += sizeof(uint32_t)) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, left + i, sizeof a);
        std::memcpy(&b, right + i, sizeof b);
        if (a != b) return i;
    }
    for (; i < size; ++i) {
        if (left[i] != right[i]) return i;
    }
    return size;
}

// Equal lengths and equal bytes; the lengths usually differ or the first word does.
inline bool SameBytes(std::string_view left, std::string_view right) {
    return left.size() == right.size() && SameLeadingBytes(left.data(), right.data(), left.size()) == left.size();
}
