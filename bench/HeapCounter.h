// Counts the heap bytes that the whole process holds, the same way for every
// peer: on Windows every allocator in the process (the C runtime's malloc,
// operator new, the string allocator, COM's task allocator) ends in the
// system heap's allocate and free entry points, and a detour on those adds up
// the bytes asked for. Natively it reports nothing.
#pragma once

#include <cstdint>

struct HeapFigures {
    int64_t bytes;      // bytes asked for, summed over live blocks
    int64_t footprint;  // the same with each block's header and rounding
    int64_t blocks;
};

class HeapCounter {
public:
    // Starts counting from zero; false when the entry points cannot be
    // detoured (then nothing is counted).
    static bool Start();
    static void Stop();
    // What is live now (relative to Start), and the most that was.
    static HeapFigures Live();
    static HeapFigures Peak();
    // Makes the peak the present level.
    static void ResetPeak();
};
