/*
 * Copies the constant ladder into a shared table once, then picks capacities from it; before the
 * fill every rung is 0, so a request for 0 gets 0.
 */
#include "core/Primes.h"

namespace {
constexpr int32_t kLadder[kPrimeCount] = {
    53,      97,      193,      389,      769,      1543,     3079,      6151,      12289,
    24593,   49157,   98317,    196613,   393241,   786433,   1572869,   3145739,   6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};
}  // namespace

int32_t Primes[kPrimeCount];
int32_t PrimesReady;

void FillPrimes() {
    if (PrimesReady == -1) return;
    for (int i = 0; i < kPrimeCount; ++i) Primes[i] = kLadder[i];
    PrimesReady = -1;
}

void ResetPrimes() {
    for (int32_t& rung : Primes) rung = 0;
    PrimesReady = 0;
}

int32_t ChooseCapacity(int32_t requested) {
    for (const int32_t rung : Primes) {
        // A full table of 53 requests 54 and gets 97.
        if (requested < rung) return rung;
    }
    // Past the top rung, Insert's request of ItemCount + 1 grows the table by one slot.
    return requested;
}
