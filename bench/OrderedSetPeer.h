// The ready-made choice: a header-only insertion-ordered hash set, whose
// position in its values vector is the index.
#pragma once

#include "Peer.h"

#include <tsl/ordered_set.h>

#include <string>
#include <vector>

class OrderedSetPeer final : public Peer {
public:
    std::string Name() const override { return "tsl::ordered_set"; }
    void Load(const KeySet& keys) override { keys_ = &keys; }
    void Create() override;
    int64_t AddAll(KeyList list) override;
    int64_t FindAll(KeyList list) override;
    int64_t ItemAll(int32_t count) override;
    void Clear() override;
    void Destroy() override;

private:
    using Set = tsl::ordered_set<std::string, std::hash<std::string>, std::equal_to<std::string>,
                                 std::allocator<std::string>, std::vector<std::string>>;
    const std::vector<std::string>& Keys(KeyList list) const { return KeysOf(*keys_, list); }

    const KeySet* keys_ = nullptr;
    Set* set_ = nullptr;
};
