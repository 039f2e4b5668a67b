// The process-wide capacity ladder: 26 primes, each close to twice the one
// before. The first bag of a process fills it; every bag reads it.
#pragma once

#include <cstdint>

constexpr int kPrimeCount = 26;

extern int32_t Primes[kPrimeCount];
extern int32_t PrimesReady;  // -1 once Primes is filled, 0 before

void FillPrimes();
// Back to the state of a freshly loaded module: empty, not ready.
void ResetPrimes();

// The first rung strictly above requested; requested itself when none is.
int32_t ChooseCapacity(int32_t requested);
