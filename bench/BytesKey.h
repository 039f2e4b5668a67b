// Hashing and comparing plain bytes, for containers of std::string that are
// asked with a pointer and a length: both name is_transparent, so the
// containers look up a std::string_view without making a string of it.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};

struct BytesEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
