// Eight threads looking strings up in one bag at once, through every slot
// that reads, each answer checked against the index the string was added
// at: on a bag of random keys, and on a bag flooded with crafted keys that a
// lookup switches to its keyed hash while the others read. The same cases
// run under ThreadSanitizer on the classes compiled in (thread_race_test)
// and under Wine through Termhoard.dll (readers_client); a watchdog ends
// the process with a failure when the readers do not all come back.
#pragma once

#include "termhoard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shared_readers {

constexpr int kReaders = 8;

// One string as a client holds it, and the index a lookup must answer
// (-1 for a string never added).
struct Key {
    std::string bytes;
    BSTR handle = nullptr;
    int32_t index = -1;
};

// A bag's strings, added in order, and the lookups to make of them.
class Keys {
public:
    Keys() = default;
    Keys(Keys&&) = default;  // the moved-from list is empty and frees nothing
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys();

    // Half the strings stored, half absent, random 12-byte keys.
    static Keys Random(std::size_t stored, uint32_t seed);
    // Groups of 128-byte keys that share one unkeyed spread each, at buckets
    // apart, with enough ordinary strings between the groups that the Adds
    // leave the bag unkeyed, and absent keys of the same spreads: lookups of
    // each group's first key (the deepest on its chain) switch the bag.
    static Keys Flood(uint32_t groups);

    const std::vector<Key>& All() const { return all_; }
    const std::vector<std::size_t>& Deepest() const { return deepest_; }
    int32_t StoredCount() const { return stored_; }

private:
    void Put(std::string bytes, bool stored);

    std::vector<Key> all_;  // stored ones in the order of their Adds
    std::vector<std::size_t> deepest_;  // into all_
    int32_t stored_ = 0;
};

// A new bag (from make) holding the stored keys, each at its index; null,
// with what went wrong printed, when one answers another index.
iTermhoard3* Fill(NewTermhoardFunction make, const Keys& keys);

// Who does what while all eight read at once.
enum class Plan {
    kAllRead,         // every thread reads every key
    kOneFloods,       // one thread looks up the deepest keys, seven read every key
    kAllFlood,        // every thread looks up the deepest keys between its reads
};

// Runs the plan on bag: each thread makes passes over its keys, every slot
// that reads in turn; all answers are checked. The number of wrong answers
// (the first few printed). When the threads have not all ended within
// watchdogSeconds, prints so and ends the process with exit code 3.
int64_t ReadTogether(iTermhoard3* bag, const Keys& keys, Plan plan, int passes, int watchdogSeconds);

// Every stored key and every absent one answered right by one thread.
int64_t WrongAnswersAlone(iTermhoard3* bag, const Keys& keys);

const char* NameOf(Plan plan);

}  // namespace shared_readers
