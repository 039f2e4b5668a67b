/*
 * Copies a constant ascending table into the shared atomic ladder, which capacity requests then
 * scan from the bottom.
 */
#include "core/Primes.h"

namespace {
constexpr int32_t kLadder[kPrimeCount] = {
    53,      97,      193,      389,      769,      1543,     3079,      6151,      12289,
    24593,   49157,   98317,    196613,   393241,   786433,   1572869,   3145739,   6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};
}  // namespace

std::atomic<int32_t> Primes[kPrimeCount];
std::atomic<int32_t> PrimesReady;

void FillPrimes() {
    if (PrimesReady.load(std::memory_order_acquire) == -1) return;
    for (int i = 0; i < kPrimeCount; ++i) Primes[i].store(kLadder[i], std::memory_order_relaxed);
    // Stored last, with release: were the flag set before the rungs, a thread could see -1 and
    // still read zeros.
    PrimesReady.store(-1, std::memory_order_release);
}

void ResetPrimes() {
    for (std::atomic<int32_t>& rung : Primes) rung.store(0, std::memory_order_relaxed);
    PrimesReady.store(0, std::memory_order_relaxed);
}

// Relaxed reads suffice: the calling bag's Create filled the ladder or saw
// it filled.
int32_t ChooseCapacity(int32_t requested) {
    for (const std::atomic<int32_t>& rung : Primes) {
        const int32_t value = rung.load(std::memory_order_relaxed);
        // Strict, so a request of 53 passes the first rung and gets 97.
        if (requested < value) return value;
    }
    // Reached from 1610612741 up, the top rung included.
    return requested;
}
