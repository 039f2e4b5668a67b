// The ready-made choice: a header-only insertion-ordered hash set, whose
// position in its values container is the index, asked with plain bytes (it
// looks them up as they are; a string is made only for a new one). Taken
// with its default values container, a deque, which is what its users get,
// and with a vector.
#pragma once

#include "BytesKey.h"
#include "Peer.h"

#include <tsl/ordered_set.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

template <class Values>
struct OrderedSetOf {
    using Key = std::string_view;
    using Set = tsl::ordered_set<std::string, BytesHash, BytesEqual, std::allocator<std::string>, Values>;
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}
    static std::string_view BytesOf(Key key) { return key; }

    void Create() {}
    int32_t Add(Key key) {
        // Looked up first: the set inserts only a string, which a present key
        // should not cost.
        auto where = set.find(key);
        if (where == set.end()) where = set.insert(std::string(key)).first;
        return static_cast<int32_t>(where - set.begin());
    }
    int32_t Find(Key key) const {
        const auto where = set.find(key);
        return where == set.end() ? -1 : static_cast<int32_t>(where - set.begin());
    }
    int64_t Item(int32_t k) const {
        const std::string& text = *set.nth(static_cast<std::size_t>(k));
        return LengthAndFirstByte(text.data(), text.size());
    }
    void Clear() { set.clear(); }

    Set set;
};

struct OrderedSet : OrderedSetOf<std::deque<std::string>> {
    static constexpr const char* kName = "tsl::ordered_set";
};

struct OrderedSetOnVector : OrderedSetOf<std::vector<std::string>> {
    static constexpr const char* kName = "tsl on vector";
};
