// The hash that gives each of a bag's strings its bucket and mark: the fast
// unkeyed spread until keys are seen to pile into one chain, then a keyed
// hash under a key drawn from the system's random source for that bag alone.
// Random keys almost never make a chain that long, so ordinary bags stay on
// the cheap hash; a flood of crafted keys costs one rebuild of the chains.
#pragma once

#include "abi/RandomSource.h"
#include "core/Spread.h"
#include "core/KeyedSpread.h"

#include <cstdint>
#include <string_view>

class ChainHash {
public:
    uint32_t Of(std::string_view text) const { return keyed_ ? KeyedOf(text) : SpreadOf(text); }
    bool Keyed() const { return keyed_; }
    // Moves to the keyed hash under a new key; false, and still unkeyed, when
    // the system gives no random bytes.
    bool DrawKey() {
        SpreadKey key;
        if (!com::DrawRandom(key.words, sizeof key.words)) return false;
        key_ = key;
        keyed_ = true;
        return true;
    }

private:
    // Out of line, so that the unkeyed spread, which almost every bag keeps,
    // inlines into every lookup without the keyed hash's registers.
    [[gnu::noinline]] uint32_t KeyedOf(std::string_view text) const { return KeyedSpreadOf(text, key_); }

    SpreadKey key_;
    bool keyed_ = false;
};
