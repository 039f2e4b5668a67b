// The fastest open-addressing set packaged here, as an interner: the
// strings in a vector in first-seen order, their indices in a robin hood
// set whose hash and equality read the string of an index from the vector
// and take plain bytes as they are (a string is made only for a new one).
// The set keeps each index's hash beside it, so growth rehashes no string.
#pragma once

#include "BytesKey.h"
#include "Peer.h"

#include <tsl/robin_set.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RobinSet {
    using Key = std::string_view;
    static constexpr const char* kName = "tsl::robin_set+vector";
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}
    static std::string_view BytesOf(Key key) { return key; }

    // The bytes of a stored index or of a caller's key.
    struct Text {
        const std::vector<std::string>* strings;
        std::string_view operator()(uint32_t index) const { return (*strings)[index]; }
        std::string_view operator()(std::string_view bytes) const { return bytes; }
    };
    struct Hash {
        using is_transparent = void;
        Text text;
        template <class K>
        std::size_t operator()(const K& key) const { return BytesHash{}(text(key)); }
    };
    struct Equal {
        using is_transparent = void;
        Text text;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return text(a) == text(b); }
    };
    using Set = tsl::robin_set<uint32_t, Hash, Equal, std::allocator<uint32_t>, true>;

    void Create() {}
    int32_t Add(Key key) {
        const std::size_t hash = set.hash_function()(key);
        if (const auto where = set.find(key, hash); where != set.end()) return static_cast<int32_t>(*where);
        const auto index = static_cast<uint32_t>(strings.size());
        strings.emplace_back(key);
        set.insert(index);
        return static_cast<int32_t>(index);
    }
    int32_t Find(Key key) const {
        const auto where = set.find(key);
        return where == set.end() ? -1 : static_cast<int32_t>(*where);
    }
    int64_t Item(int32_t k) const {
        const std::string& text = strings[static_cast<std::size_t>(k)];
        return LengthAndFirstByte(text.data(), text.size());
    }
    void Clear() {
        set.clear();
        strings.clear();
    }

    std::vector<std::string> strings;
    Set set{0, Hash{Text{&strings}}, Equal{Text{&strings}}};
};
