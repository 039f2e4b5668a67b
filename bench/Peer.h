// One contender: a container that stores distinct strings in first-seen order
// and answers their index. Every contender runs through the one harness
// below, so the loops that are timed are the same for all of them and only
// the container's own calls differ.
#pragma once

#include "KeySet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The stored keys in insertion order, the same in lookup order, the misses.
enum class KeyList { Present, Lookups, Absent };

class Peer {
public:
    virtual ~Peer() = default;

    virtual std::string Name() const = 0;
    // Converts the keys to the form the container's users hold them in, once,
    // before anything is timed; drops the keys converted before.
    virtual void Load(const KeySet& keys) = 0;
    // A new, empty container in place of the one before, which is destroyed.
    virtual void Create() = 0;
    // Each operation answers a checksum of its results, which the caller
    // checks so that nothing is optimised away or silently wrong.
    virtual int64_t AddAll(KeyList list) = 0;
    virtual int64_t FindAll(KeyList list) = 0;
    // Reads the string at every index 0 .. count - 1: length plus first byte.
    virtual int64_t ItemAll(int32_t count) = 0;
    virtual void Clear() = 0;
    virtual void Destroy() = 0;
};

// The checksum of one string that ItemAll adds up.
inline int64_t LengthAndFirstByte(const void* bytes, std::size_t length) {
    return static_cast<int64_t>(length) + (length == 0 ? 0 : *static_cast<const unsigned char*>(bytes));
}

// The harness. A container type supplies its key form and its calls:
//   using Key;  static Key MakeKey(const std::string&);  static void FreeKey(Key&);
//   static const char* kName;  Create(), Clear(), Add(const Key&), Find(const Key&)
//   (the index, or -1), Item(int32_t) (LengthAndFirstByte of that string);
// its destructor frees the container.
template <class Container>
class PeerOf final : public Peer {
public:
    using Key = typename Container::Key;

    ~PeerOf() override {
        Destroy();
        FreeKeys();
    }

    std::string Name() const override { return Container::kName; }

    void Load(const KeySet& keys) override {
        FreeKeys();
        Convert(keys.present, KeyList::Present);
        Convert(keys.lookups, KeyList::Lookups);
        Convert(keys.absent, KeyList::Absent);
    }

    void Create() override {
        Destroy();
        container_ = new Container();
        container_->Create();
    }

    int64_t AddAll(KeyList list) override {
        int64_t sum = 0;
        for (const Key& key : Keys(list)) sum += container_->Add(key);
        return sum;
    }

    int64_t FindAll(KeyList list) override {
        int64_t sum = 0;
        for (const Key& key : Keys(list)) sum += container_->Find(key);
        return sum;
    }

    int64_t ItemAll(int32_t count) override {
        int64_t sum = 0;
        for (int32_t k = 0; k < count; ++k) sum += container_->Item(k);
        return sum;
    }

    void Clear() override { container_->Clear(); }

    void Destroy() override {
        delete container_;
        container_ = nullptr;
    }

private:
    std::vector<Key>& Keys(KeyList list) { return keys_[static_cast<std::size_t>(list)]; }

    void Convert(const std::vector<std::string>& texts, KeyList list) {
        std::vector<Key>& keys = Keys(list);
        keys.reserve(texts.size());
        for (const std::string& text : texts) keys.push_back(Container::MakeKey(text));
    }

    void FreeKeys() {
        for (std::vector<Key>& keys : keys_) {
            for (Key& key : keys) Container::FreeKey(key);
            keys.clear();
            keys.shrink_to_fit();
        }
    }

    Container* container_ = nullptr;
    std::vector<Key> keys_[3];  // by KeyList
};
