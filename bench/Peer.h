// One contender: a container that stores distinct strings in first-seen order
// and answers their index. Every contender runs through the one harness
// below, so the loops that are timed are the same for all of them and only
// the container's own calls differ.
#pragma once

#include "Operation.h"
#include "shared/KeySet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The stored keys in insertion order, the same through the shuffled lookup
// index, the misses through theirs.
enum class KeyList { Present, Lookups, Absent };

// A key set's strings as plain bytes, made once per workload and read by
// every peer whose callers pass plain bytes: one copy of them, not one per
// peer, so that a 32-bit process still holds the containers at 10^7.
struct KeyViews {
    KeyViews() = default;
    explicit KeyViews(const KeySet& keys) : present(keys.present.begin(), keys.present.end()),
                                            absent(keys.absent.begin(), keys.absent.end()) {}
    std::vector<std::string_view> present;  // in insertion order
    std::vector<std::string_view> absent;
};

class Peer {
public:
    Peer() = default;
    // A peer may point into itself (PeerOf's own keys): never copied.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    virtual ~Peer() = default;

    virtual std::string Name() const = 0;
    virtual bool Supports(Operation operation) const = 0;
    // Converts the keys to the form the container's users hold them in, once,
    // before anything is timed, or takes the views where that is their form;
    // drops the keys converted before. Both must outlive the peer's use of
    // them: the lookup orders and the views are read where they are.
    virtual void Load(const KeySet& keys, const KeyViews& views) = 0;
    // Drops the keys of the last Load.
    virtual void Unload() = 0;
    // A new, empty container in place of the one before, which is destroyed.
    virtual void Create() = 0;
    // Each operation answers a checksum of its results, which the caller
    // checks so that nothing is optimised away or silently wrong.
    virtual int64_t AddAll(KeyList list) = 0;
    virtual int64_t FindAll(KeyList list) = 0;
    // Reads the string at every index 0 .. count - 1: length plus first byte.
    virtual int64_t ItemAll(int32_t count) = 0;
    // As often as ItemAll: the empty slot call (the count it answers), and
    // a handle made and freed from each stored string's bytes (their checksum).
    virtual int64_t EmptyCallAll(int32_t count) = 0;
    virtual int64_t HandleCopyAll(int32_t count) = 0;
    virtual void Clear() = 0;
    virtual void Destroy() = 0;
    // Reads the bytes of every key of the list in its order, as a pass over
    // it would, touching no container: the checksum of LengthAndFirstByte.
    virtual int64_t ReadKeys(KeyList list) = 0;
};

// The checksum of one string that ItemAll adds up.
inline int64_t LengthAndFirstByte(const void* bytes, std::size_t length) {
    return static_cast<int64_t>(length) + (length == 0 ? 0 : *static_cast<const unsigned char*>(bytes));
}

// The harness. A container type supplies its key form and its calls:
//   using Key;  static Key MakeKey(const std::string&);  static void FreeKey(Key&);
//   static std::string_view BytesOf(const Key&) (the bytes the key holds);
//   static const char* kName;  Create(), Clear(), Add(const Key&), Find(const Key&)
//   (the index, or -1), Item(int32_t) (LengthAndFirstByte of that string);
//   and, where the container has them, EmptyCall() and HandleCopy(const Key&);
// its destructor frees the container. Keys are made in insertion order, as a
// caller that received them in that order holds them.
template <class Container>
class PeerOf final : public Peer {
public:
    using Key = typename Container::Key;

    ~PeerOf() override {
        Destroy();
        Unload();
    }

    std::string Name() const override { return Container::kName; }

    bool Supports(Operation operation) const override {
        if (operation == Operation::EmptyCall) return requires(Container& c) { c.EmptyCall(); };
        if (operation == Operation::HandleCopy) return requires(Container& c, const Key& k) { c.HandleCopy(k); };
        return true;
    }

    void Load(const KeySet& keys, const KeyViews& views) override {
        Unload();
        keys_ = &keys;
        if constexpr (kViews) {
            present_ = &views.present;
            absent_ = &views.absent;
        } else {
            Convert(keys.present, ownPresent_);
            Convert(keys.absent, ownAbsent_);
        }
    }

    void Unload() override {
        for (std::vector<Key>* keys : {&ownPresent_, &ownAbsent_}) {
            for (Key& key : *keys) Container::FreeKey(key);
            keys->clear();
            keys->shrink_to_fit();
        }
        keys_ = nullptr;
        present_ = &ownPresent_;
        absent_ = &ownAbsent_;
    }

    void Create() override {
        Destroy();
        container_ = new Container();
        container_->Create();
    }

    int64_t AddAll(KeyList list) override {
        return Sum(list, [this](const Key& key) { return container_->Add(key); });
    }

    int64_t FindAll(KeyList list) override {
        return Sum(list, [this](const Key& key) { return container_->Find(key); });
    }

    int64_t ItemAll(int32_t count) override {
        int64_t sum = 0;
        for (int32_t k = 0; k < count; ++k) sum += container_->Item(k);
        return sum;
    }

    int64_t EmptyCallAll(int32_t count) override {
        int64_t sum = 0;
        if constexpr (requires(Container& c) { c.EmptyCall(); }) {
            for (int32_t k = 0; k < count; ++k) sum += container_->EmptyCall();
        }
        return sum;
    }

    int64_t HandleCopyAll(int32_t count) override {
        int64_t sum = 0;
        if constexpr (requires(Container& c, const Key& k) { c.HandleCopy(k); }) {
            for (int32_t k = 0; k < count; ++k) sum += container_->HandleCopy((*present_)[static_cast<std::size_t>(k)]);
        }
        return sum;
    }

    void Clear() override { container_->Clear(); }

    int64_t ReadKeys(KeyList list) override {
        return Sum(list, [](const Key& key) {
            const std::string_view bytes = Container::BytesOf(key);
            return LengthAndFirstByte(bytes.data(), bytes.size());
        });
    }

    void Destroy() override {
        delete container_;
        container_ = nullptr;
    }

private:
    // Plain bytes are the views every such peer shares.
    static constexpr bool kViews = std::is_same_v<Key, std::string_view>;

    template <class Call>
    int64_t Sum(KeyList list, Call call) {
        int64_t sum = 0;
        if (list == KeyList::Present) {
            for (const Key& key : *present_) sum += call(key);
        } else {
            const std::vector<Key>& keys = list == KeyList::Lookups ? *present_ : *absent_;
            for (const uint32_t k : list == KeyList::Lookups ? keys_->lookupOrder : keys_->missOrder) sum += call(keys[k]);
        }
        return sum;
    }

    static void Convert(const std::vector<std::string>& texts, std::vector<Key>& keys) {
        keys.reserve(texts.size());
        for (const std::string& text : texts) keys.push_back(Container::MakeKey(text));
    }

    Container* container_ = nullptr;
    const KeySet* keys_ = nullptr;  // its lookup orders index the keys below
    std::vector<Key> ownPresent_;    // in insertion order, where this peer converts
    std::vector<Key> ownAbsent_;
    const std::vector<Key>* present_ = &ownPresent_;  // the views, or this peer's own
    const std::vector<Key>* absent_ = &ownAbsent_;
};
