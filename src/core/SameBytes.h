// Byte-string equality as the bag's lookups need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Equal lengths and equal bytes, compared four at a time in place: the C
// runtime's memcmp may go byte by byte, and the lengths usually differ or the
// first word does.
inline bool SameBytes(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    const std::size_t size = left.size();
    std::size_t i = 0;
    for (; i + sizeof(uint32_t) <= size; i += sizeof(uint32_t)) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, left.data() + i, sizeof a);
        std::memcpy(&b, right.data() + i, sizeof b);
        if (a != b) return false;
    }
    for (; i < size; ++i) {
        if (left[i] != right[i]) return false;
    }
    return true;
}
