// One contender: a container that stores distinct strings in first-seen order
// and answers their index. Each peer converts the keys to the form its own
// users would hold them in once, before anything is timed; every operation
// then runs over a whole list so that only the peer's own calls are measured.
#pragma once

#include "KeySet.h"

#include <cstdint>
#include <string>
#include <vector>

// The stored keys in insertion order, the same in lookup order, the misses.
enum class KeyList { Present, Lookups, Absent };

inline const std::vector<std::string>& KeysOf(const KeySet& keys, KeyList list) {
    switch (list) {
        case KeyList::Present: return keys.present;
        case KeyList::Lookups: return keys.lookups;
        case KeyList::Absent: break;
    }
    return keys.absent;
}

class Peer {
public:
    virtual ~Peer() = default;

    virtual std::string Name() const = 0;
    // Takes the keys in the peer's own form; drops the keys loaded before.
    virtual void Load(const KeySet& keys) = 0;
    // A new, empty container in place of none (Destroy comes first).
    virtual void Create() = 0;
    // Each operation answers a checksum of the results, which the caller
    // checks so that nothing is optimised away or silently wrong.
    virtual int64_t AddAll(KeyList list) = 0;
    virtual int64_t FindAll(KeyList list) = 0;
    // Reads the string at every index 0 .. count - 1; answers the bytes seen.
    virtual int64_t ItemAll(int32_t count) = 0;
    virtual void Clear() = 0;
    virtual void Destroy() = 0;
};
