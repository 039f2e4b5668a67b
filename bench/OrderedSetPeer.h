// The ready-made choice: a header-only insertion-ordered hash set, whose
// position in its values vector is the index. Taken twice: with the
// std::string keys its users hold, and from plain bytes, the way a client
// holding a pointer and a length reaches it (a std::string made per call).
#pragma once

#include "Peer.h"

#include <tsl/ordered_set.h>

#include <string>
#include <string_view>
#include <vector>

template <class KeyForm>
struct OrderedSetOf {
    using Key = KeyForm;
    using Set = tsl::ordered_set<std::string, std::hash<std::string>, std::equal_to<std::string>,
                                 std::allocator<std::string>, std::vector<std::string>>;

    static const std::string& Text(const std::string* key) { return *key; }
    static std::string Text(std::string_view key) { return std::string(key); }

    void Create() {}
    int32_t Add(const Key& key) {
        const auto where = set.insert(Text(key)).first;  // before begin(): the insert may move the values
        return static_cast<int32_t>(where - set.begin());
    }
    int32_t Find(const Key& key) const {
        const auto where = set.find(Text(key));
        return where == set.end() ? -1 : static_cast<int32_t>(where - set.begin());
    }
    int64_t Item(int32_t k) const {
        const std::string& text = *set.nth(static_cast<std::size_t>(k));
        return LengthAndFirstByte(text.data(), text.size());
    }
    void Clear() { set.clear(); }

    Set set;
};

struct OrderedSet : OrderedSetOf<const std::string*> {
    static constexpr const char* kName = "tsl::ordered_set";
    static Key MakeKey(const std::string& text) { return &text; }
    static void FreeKey(Key&) {}
};

struct OrderedSetFromBytes : OrderedSetOf<std::string_view> {
    static constexpr const char* kName = "tsl from bytes";
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}
};
