// What a C++ programmer writes by hand: a hash map from string to index plus
// a vector of the strings in order.
#pragma once

#include "Peer.h"

#include <string>
#include <unordered_map>
#include <vector>

struct Interner {
    using Key = const std::string*;
    static constexpr const char* kName = "unordered_map+vector";
    static Key MakeKey(const std::string& text) { return &text; }
    static void FreeKey(Key&) {}

    void Create() {}
    int32_t Add(Key key) {
        const auto [where, added] = indices.try_emplace(*key, static_cast<int32_t>(strings.size()));
        if (added) strings.push_back(*key);
        return where->second;
    }
    int32_t Find(Key key) const {
        const auto where = indices.find(*key);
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

    std::unordered_map<std::string, int32_t> indices;
    std::vector<std::string> strings;
};
