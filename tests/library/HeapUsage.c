/*
 * Sums the busy blocks of the process's heaps, walking each under its lock.
 */
#include "HeapUsage.h"

#include <windows.h>

enum { kMaxHeaps = 256, kHeapNoise = HEAP_NOISE_BYTES };

static size_t BusyBytes(HANDLE heap) {
    PROCESS_HEAP_ENTRY entry;
    size_t total = 0;
    /* A NULL lpData makes HeapWalk start at the heap's first entry. */
    entry.lpData = NULL;
    if (!HeapLock(heap)) return 0;
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heap);
    return total;
}

size_t HeapBytesInUse(void) {
    HANDLE heaps[kMaxHeaps];
    DWORD count = GetProcessHeaps(kMaxHeaps, heaps);
    size_t total = 0;
    DWORD i;
    if (count > kMaxHeaps) count = kMaxHeaps;
    for (i = 0; i < count; ++i) total += BusyBytes(heaps[i]);
    return total;
}

int HeapUseNear(size_t actual, size_t expected) {
    /* The margin is added on both sides because subtracting it from a small size_t would wrap. */
    return actual + kHeapNoise >= expected && actual <= expected + kHeapNoise;
}
