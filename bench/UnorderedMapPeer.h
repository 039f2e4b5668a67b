// What a C++ programmer writes by hand: a hash map from string to index plus
// a vector of the strings in order.
#pragma once

#include "Peer.h"

#include <string>
#include <unordered_map>
#include <vector>

class UnorderedMapPeer final : public Peer {
public:
    std::string Name() const override { return "unordered_map+vector"; }
    void Load(const KeySet& keys) override { keys_ = &keys; }
    void Create() override;
    int64_t AddAll(KeyList list) override;
    int64_t FindAll(KeyList list) override;
    int64_t ItemAll(int32_t count) override;
    void Clear() override;
    void Destroy() override;

private:
    struct Interner {
        std::unordered_map<std::string, int32_t> indices;
        std::vector<std::string> strings;
    };
    const std::vector<std::string>& Keys(KeyList list) const { return KeysOf(*keys_, list); }

    const KeySet* keys_ = nullptr;
    Interner* interner_ = nullptr;
};
