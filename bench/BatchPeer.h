// The batch face: the strings of a call gathered back to back from where the
// caller keeps them into one buffer with their lengths, then one AddMany or
// FindMany crosses into the library for all of them. Only the adds and
// lookups are timed, beside the single calls of the bytes face.
#pragma once

#include "Peer.h"
#include "termhoard.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class BatchPeer final : public Peer {
public:
    explicit BatchPeer(int32_t batch) : batch_(batch) {}
    ~BatchPeer() override { Destroy(); }

    // "Termhoard batch 16"
    static std::string NameOf(int32_t batch) { return "Termhoard batch " + std::to_string(batch); }
    std::string Name() const override { return NameOf(batch_); }

    bool Supports(Operation operation) const override {
        return operation == Operation::AddNew || operation == Operation::AddPresent ||
               operation == Operation::FindHit || operation == Operation::FindMiss;
    }

    void Load(const KeySet& keys, const KeyViews& views) override;
    void Unload() override;
    void Create() override;
    int64_t AddAll(KeyList list) override { return Sum(list, Call::AddMany); }
    int64_t FindAll(KeyList list) override { return Sum(list, Call::FindMany); }
    int64_t ItemAll(int32_t) override { return 0; }
    int64_t EmptyCallAll(int32_t) override { return 0; }
    int64_t HandleCopyAll(int32_t) override { return 0; }
    void Clear() override { bag_->Clear(); }
    int64_t ReadKeys(KeyList list) override;
    void Destroy() override;

private:
    enum class Call { AddMany, FindMany };

    // The order in which a pass goes through its list's keys.
    const std::vector<uint32_t>& OrderOf(KeyList list) const;
    // Gathers and passes the keys of the list batch by batch; the sum of the
    // indices answered.
    int64_t Sum(KeyList list, Call call);

    int32_t batch_;
    iTermhoard3* bag_ = nullptr;
    const KeySet* keys_ = nullptr;
    std::vector<uint32_t> inOrder_;  // 0 .. N - 1: the present keys as stored
    std::vector<char> bytes_;        // one batch's strings back to back
    std::vector<int32_t> lengths_;
    std::vector<int32_t> indices_;
};
