#pragma once

#include <cstdint>
#include <string_view>

// A 31-bit multiplicative hash of the bytes, taken as unsigned; the
// multiplier is the top rung of the capacity ladder.
inline int32_t HashText(std::string_view text) {
    uint32_t hash = 1;
    for (const char byte : text) hash = hash * 1610612741u + static_cast<unsigned char>(byte);
    return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}
