// What COM code reaches for: the platform's scripting dictionary, created by
// its ProgID and called through its own slot table (the fastest way in, no
// IDispatch::Invoke). The index of a string is stored as the item's value.
#pragma once

#include "Peer.h"

#include <windows.h>
#include <oleauto.h>

#include <vector>

class DictionaryPeer final : public Peer {
public:
    DictionaryPeer();
    ~DictionaryPeer() override;

    // False when the class is not registered or COM cannot start.
    bool Ready() const { return ready_; }

    std::string Name() const override { return "Scripting.Dictionary"; }
    void Load(const KeySet& keys) override;
    void Create() override;
    int64_t AddAll(KeyList list) override;
    int64_t FindAll(KeyList list) override;
    int64_t ItemAll(int32_t count) override;
    void Clear() override;
    void Destroy() override;

    struct Dictionary;

private:
    std::vector<VARIANT>& Keys(KeyList list) { return keys_[static_cast<std::size_t>(list)]; }
    int32_t IndexOf(VARIANT& key);
    void FreeKeys();

    bool ready_ = false;
    CLSID classId_{};
    Dictionary* dictionary_ = nullptr;
    int32_t count_ = 0;
    std::vector<VARIANT> keys_[3];  // by KeyList
};
