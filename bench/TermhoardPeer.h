// Termhoard as a client uses it: the library loaded at run time, a bag from
// NewTermhoard, byte-string handles passed by address through the slots.
#pragma once

#include "Peer.h"
#include "termhoard.h"

#include <cstddef>
#include <vector>

class TermhoardPeer final : public Peer {
public:
    TermhoardPeer();
    ~TermhoardPeer() override;

    // False when the library or its export cannot be found.
    bool Ready() const { return newBag_ != nullptr; }

    std::string Name() const override { return "Termhoard"; }
    void Load(const KeySet& keys) override;
    void Create() override;
    int64_t AddAll(KeyList list) override;
    int64_t FindAll(KeyList list) override;
    int64_t ItemAll(int32_t count) override;
    void Clear() override;
    void Destroy() override;

private:
    const std::vector<BSTR>& Handles(KeyList list) const { return handles_[static_cast<std::size_t>(list)]; }
    void FreeHandles();

    NewTermhoardFunction newBag_ = nullptr;
    iTermhoard* bag_ = nullptr;
    std::vector<BSTR> handles_[3];  // by KeyList
};
