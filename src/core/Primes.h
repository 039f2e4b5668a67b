// The process-wide capacity ladder: 26 primes, each close to twice the one
// before. The first bag of a process fills it; every bag reads it.
//
// Bags may be made on several threads at once, so the ladder is atomic: a
// thread that finds PrimesReady at -1 (acquire) sees every rung, and racing
// first bags that all find it at 0 all store the same values, which is
// harmless once the stores are atomic. Each rung is still one 32-bit word.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kPrimeCount = 26;

extern std::atomic<int32_t> Primes[kPrimeCount];
extern std::atomic<int32_t> PrimesReady;  // -1 once Primes is filled, 0 before

void FillPrimes();
// Back to the state of a freshly loaded module: empty, not ready. Only while
// no bag is in use (the library calls it at load and when it is freed).
void ResetPrimes();

// The first rung strictly above requested; requested itself when none is.
int32_t ChooseCapacity(int32_t requested);
