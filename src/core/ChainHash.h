// The hash that gives each of a bag's strings its bucket and mark: the fast
// unkeyed spread until keys are seen to pile into one chain, then a keyed
// hash under a key drawn from the system's random source for that bag alone.
// Random keys almost never make a chain that long, so ordinary bags stay on
// the cheap hash; a flood of crafted keys costs one rebuild of the chains.
//
// Lookups on many threads read which hash is in force while one of them may
// be switching: the phase moves from unkeyed to switching (one caller wins
// the claim) and then to keyed, or back to unkeyed when no key could be had,
// never anywhere else. A bag switches at most once, so a lookup that has to
// walk again because the phase moved does so once (more only after a claim
// that found no key and moved nothing). The key is written before the phase
// that publishes it (release), and read only after a walk has seen that
// phase (acquire).
#pragma once

#include "abi/RandomSource.h"
#include "core/KeyedSpread.h"
#include "core/SharedWord.h"
#include "core/Spread.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

class ChainHash {
public:
    enum class Phase : uint8_t { kUnkeyed, kSwitching, kKeyed };

    // The phase a walk starts from; the spread it names is Of(text, phase).
    // A walk may start while switching: it ends all the same (cTermhoard.h),
    // and only its match counts.
    Phase Current() const { return phase_.load(std::memory_order_acquire); }
    uint32_t Of(std::string_view text, Phase phase) const {
        return phase == Phase::kKeyed ? KeyedUnderOwnKey(text) : SpreadOf(text);
    }
    // For callers that no switch can overlap: Adds, the bag's own rebuilds,
    // its inspector.
    uint32_t Of(std::string_view text) const { return Of(text, Current()); }
    bool Keyed() const { return Current() == Phase::kKeyed; }

    // Whether the chains may have moved since a walk read phase, or were
    // moving then: a miss of that walk proves nothing. The walk's reads of
    // shared words come before this load (SharedWord.h); a keyed bag never
    // moves again, and an unkeyed one has moved when its phase has.
    bool MovedSince(Phase phase) const {
        AfterSharedLoads();
        return phase == Phase::kSwitching || phase_.load(std::memory_order_relaxed) != phase;
    }
    // Waits out a switch that another caller is making: a rebuild of the
    // chains, bounded by the number of strings.
    void AwaitSettled() const {
        while (Current() == Phase::kSwitching) GiveWayToOtherThreads();
    }

    // The first step of a switch: true for the one caller that may make it,
    // the bag unkeyed until then. Its writes to the chains come after it and
    // release (SharedWord.h), so a walk that reads any of them sees the
    // phase move.
    bool Claim() {
        Phase unkeyed = Phase::kUnkeyed;
        return phase_.compare_exchange_strong(unkeyed, Phase::kSwitching, std::memory_order_relaxed);
    }
    // A new key for the claimant; false when the system gives no random bytes.
    static bool DrawKey(SpreadKey& key) { return com::DrawRandom(key.words, sizeof key.words); }
    // The claimant's spread under the key it drew, before anyone else may use it.
    static uint32_t KeyedOf(std::string_view text, const SpreadKey& key) { return KeyedSpreadOf(text, key); }
    // The last step: the chains are rebuilt under key, which is now in force.
    void Publish(const SpreadKey& key) {
        key_ = key;
        phase_.store(Phase::kKeyed, std::memory_order_release);
    }
    // A claim given up, nothing changed: unkeyed again.
    void Abandon() { phase_.store(Phase::kUnkeyed, std::memory_order_release); }

private:
    // Out of line, so that the unkeyed spread, which almost every bag keeps,
    // inlines into every lookup without the keyed hash's registers.
    [[gnu::noinline]] uint32_t KeyedUnderOwnKey(std::string_view text) const { return KeyedSpreadOf(text, key_); }
    // The C++ runtime's yield would link its thread library into the DLL,
    // with the imports that brings; Sleep(0) is the system's own.
    static void GiveWayToOtherThreads() {
#ifdef _WIN32
        Sleep(0);
#else
        std::this_thread::yield();
#endif
    }

    SpreadKey key_;
    std::atomic<Phase> phase_{Phase::kUnkeyed};
};
