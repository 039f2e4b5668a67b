/*
 * Numbers strings in the order they are first added. The map answers a string's index and the
 * vector the string at an index, so both must grow and be cleared together. Adding, finding,
 * reading and clearing need Load and Create first, as they follow the pointers unchecked.
 */
#include "UnorderedMapPeer.h"

void UnorderedMapPeer::Create() {
    Destroy();
    interner_ = new Interner();
}

int64_t UnorderedMapPeer::AddAll(KeyList list) {
    int64_t sum = 0;
    for (const std::string& key : Keys(list)) {
        // The vector's size is the next free index; a string already held keeps its old one.
        const auto [where, added] = interner_->indices.try_emplace(key, static_cast<int32_t>(interner_->strings.size()));
        if (added) interner_->strings.push_back(key);
        sum += where->second;
    }
    return sum;
}

int64_t UnorderedMapPeer::FindAll(KeyList list) {
    int64_t sum = 0;
    for (const std::string& key : Keys(list)) {
        const auto where = interner_->indices.find(key);
        sum += where == interner_->indices.end() ? -1 : where->second;
    }
    return sum;
}

int64_t UnorderedMapPeer::ItemAll(int32_t count) {
    int64_t bytes = 0;
    for (int32_t k = 0; k < count; ++k) {
        const std::string& text = interner_->strings[static_cast<std::size_t>(k)];
        // For an empty string text[0] is the terminator and adds 0.
        bytes += static_cast<int64_t>(text.size()) + static_cast<unsigned char>(text[0]);
    }
    return bytes;
}

void UnorderedMapPeer::Clear() {
    interner_->indices.clear();
    interner_->strings.clear();
}

void UnorderedMapPeer::Destroy() {
    delete interner_;
    interner_ = nullptr;
}
