// What a C++ programmer writes by hand: a hash map from string to index plus
// a vector of the strings in order, asked with plain bytes (the map looks
// them up as they are; a string is made only for a new one).
#pragma once

#include "BytesKey.h"
#include "Peer.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Interner {
    using Key = std::string_view;
    static constexpr const char* kName = "unordered_map+vector";
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}
    static std::string_view BytesOf(Key key) { return key; }

    void Create() {}
    int32_t Add(Key key) {
        if (const auto where = indices.find(key); where != indices.end()) return where->second;
        const auto index = static_cast<int32_t>(strings.size());
        indices.emplace(std::string(key), index);
        strings.emplace_back(key);
        return index;
    }
    int32_t Find(Key key) const {
        const auto where = indices.find(key);
        return where == indices.end() ? -1 : where->second;
    }
    int64_t Item(int32_t k) const {
        const std::string& text = strings[static_cast<std::size_t>(k)];
        return LengthAndFirstByte(text.data(), text.size());
    }
    void Clear() {
        indices.clear();
        strings.clear();
    }

    std::unordered_map<std::string, int32_t, BytesHash, BytesEqual> indices;
    std::vector<std::string> strings;
};
