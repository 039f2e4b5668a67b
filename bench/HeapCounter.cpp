/*
 * Counts the process's heap use by overwriting the entries of three ntdll heap functions with
 * jumps to counting hooks. Each hook calls the real function through a trampoline and then adjusts
 * the shared live and peak figures. Start checks and prepares all three entries before it patches
 * the first, so a refusal leaves the system code untouched. Stop puts the saved bytes back but
 * keeps the trampolines for a later Start.
 */
#include "HeapCounter.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace {

using AllocateFunction = PVOID(WINAPI*)(HANDLE heap, ULONG flags, SIZE_T size);
using FreeFunction = BOOLEAN(WINAPI*)(HANDLE heap, ULONG flags, PVOID block);
using ReallocateFunction = PVOID(WINAPI*)(HANDLE heap, ULONG flags, PVOID block, SIZE_T size);
using SizeFunction = SIZE_T(WINAPI*)(HANDLE heap, ULONG flags, const void* block);

HeapFigures live{};
HeapFigures peak{};

// A block's real cost: an 8-byte header and 8-byte granularity for small
// blocks, whole pages for the large ones the heap maps on their own.
int64_t Footprint(SIZE_T size) {
    constexpr SIZE_T kLargeBlock = 0x7F000;
    // Rounds up to 4096-byte pages: 0x7F001 bytes count as 0x80000. Below the limit, 12 bytes
    // count as 24: header included 20, rounded up to a multiple of 8.
    if (size >= kLargeBlock) return static_cast<int64_t>((size + 0xFFF) & ~SIZE_T{0xFFF});
    return static_cast<int64_t>((size + 8 + 7) & ~SIZE_T{7});
}

// Adds a block with sign +1 and removes it with -1. Live figures can fall below zero, since blocks
// from before Start may be freed while counting. Each peak is kept on its own, so the three may
// stem from different moments.
void Count(SIZE_T size, int sign) {
    live.bytes += sign * static_cast<int64_t>(size);
    live.footprint += sign * Footprint(size);
    live.blocks += sign;
    if (live.bytes > peak.bytes) peak.bytes = live.bytes;
    if (live.footprint > peak.footprint) peak.footprint = live.footprint;
    if (live.blocks > peak.blocks) peak.blocks = live.blocks;
}

// One detoured entry point: its first instructions, which the detour
// overwrites, run from a trampoline that then jumps back behind them.
struct Detour {
    const char* name;
    // Compared byte for byte because these instructions are moved: they must be whole instructions
    // that run the same at another address.
    const unsigned char* prologue;  // the exact bytes expected at the entry
    std::size_t length;             // at least the 5 bytes of a jump
    void* hook;
    unsigned char* target = nullptr;
    unsigned char* trampoline = nullptr;
    unsigned char saved[16]{};
};

const unsigned char kHotpatchPrologue[] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC};              // mov edi,edi; push ebp; mov ebp,esp
const unsigned char kRealignPrologue[] = {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0};  // lea ecx,[esp+4]; and esp,-16

SizeFunction sizeOf = nullptr;

PVOID WINAPI CountedAllocate(HANDLE heap, ULONG flags, SIZE_T size);
BOOLEAN WINAPI CountedFree(HANDLE heap, ULONG flags, PVOID block);
PVOID WINAPI CountedReallocate(HANDLE heap, ULONG flags, PVOID block, SIZE_T size);

// The order matters: the hooks find their trampolines by position, 0 for allocate, 1 for free and
// 2 for reallocate.
Detour detours[] = {
    {"RtlAllocateHeap", kHotpatchPrologue, sizeof kHotpatchPrologue, reinterpret_cast<void*>(&CountedAllocate)},
    {"RtlFreeHeap", kHotpatchPrologue, sizeof kHotpatchPrologue, reinterpret_cast<void*>(&CountedFree)},
    {"RtlReAllocateHeap", kRealignPrologue, sizeof kRealignPrologue, reinterpret_cast<void*>(&CountedReallocate)},
};

template <class Function>
Function Original(int which) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(detours[which].trampoline));
}

PVOID WINAPI CountedAllocate(HANDLE heap, ULONG flags, SIZE_T size) {
    PVOID block = Original<AllocateFunction>(0)(heap, flags, size);
    if (block != nullptr) Count(size, +1);
    return block;
}

BOOLEAN WINAPI CountedFree(HANDLE heap, ULONG flags, PVOID block) {
    // The size has to be read before the block is gone. SIZE_T(-1) marks a null block or a size
    // the heap could not give, and such a free is not counted.
    const SIZE_T size = block != nullptr ? sizeOf(heap, 0, block) : SIZE_T(-1);
    const BOOLEAN freed = Original<FreeFunction>(1)(heap, flags, block);
    if (freed && size != SIZE_T(-1)) Count(size, -1);
    return freed;
}

PVOID WINAPI CountedReallocate(HANDLE heap, ULONG flags, PVOID block, SIZE_T size) {
    const SIZE_T before = block != nullptr ? sizeOf(heap, 0, block) : SIZE_T(-1);
    PVOID moved = Original<ReallocateFunction>(2)(heap, flags, block, size);
    if (moved != nullptr) {
        // Taking the old size off first keeps the peak from holding both sizes at once. Growing
        // 100 bytes to 160 adds 60 bytes and leaves the block count as it was. When the call fails
        // the old block still stands, so nothing changes.
        if (before != SIZE_T(-1)) Count(before, -1);
        Count(size, +1);
    }
    return moved;
}

void WriteJump(unsigned char* from, const void* to) {
    // The jump's operand is relative to the end of its five bytes: from 0x1000 to 0x1105 it is
    // 0x100.
    const auto distance = static_cast<int32_t>(reinterpret_cast<const unsigned char*>(to) - (from + 5));
    from[0] = 0xE9;
    std::memcpy(from + 1, &distance, sizeof distance);
}

bool Prepare(Detour& detour, HMODULE system) {
    detour.target = reinterpret_cast<unsigned char*>(reinterpret_cast<void*>(GetProcAddress(system, detour.name)));
    if (detour.target == nullptr || std::memcmp(detour.target, detour.prologue, detour.length) != 0) return false;
    // Built once and reused by later starts; by then Stop has restored the entry, so the
    // comparison above holds again.
    if (detour.trampoline == nullptr) {
        detour.trampoline = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, 32, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (detour.trampoline == nullptr) return false;
        std::memcpy(detour.trampoline, detour.target, detour.length);
        // Goes back behind the copied instructions, not to the entry, which would lead into the
        // hook again. The longest case takes 7 + 5 = 12 of the 32 bytes.
        WriteJump(detour.trampoline + detour.length, detour.target + detour.length);
    }
    return true;
}

void Patch(Detour& detour, bool install) {
    DWORD protection;
    // Code pages are not normally writable, so write access is opened for the patch and the former
    // protection put back after it.
    VirtualProtect(detour.target, detour.length, PAGE_EXECUTE_READWRITE, &protection);
    if (install) {
        std::memcpy(detour.saved, detour.target, detour.length);
        // Overwrites five bytes only. With the 7-byte prologue the last two stay in place but are
        // not reached, as the trampoline returns behind them.
        WriteJump(detour.target, detour.hook);
    } else {
        std::memcpy(detour.target, detour.saved, detour.length);
    }
    VirtualProtect(detour.target, detour.length, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), detour.target, detour.length);
}

bool installed = false;

}  // namespace

bool HeapCounter::Start() {
    if (installed) return true;
    HMODULE system = GetModuleHandleA("ntdll.dll");
    if (system == nullptr) return false;
    sizeOf = reinterpret_cast<SizeFunction>(reinterpret_cast<void*>(GetProcAddress(system, "RtlSizeHeap")));
    if (sizeOf == nullptr) return false;
    for (Detour& detour : detours) {
        if (!Prepare(detour, system)) return false;
    }
    // Cleared before the first patch, because the hooks count from the moment they are in place.
    live = peak = HeapFigures{};
    for (Detour& detour : detours) Patch(detour, true);
    installed = true;
    return true;
}

void HeapCounter::Stop() {
    if (!installed) return;
    for (Detour& detour : detours) Patch(detour, false);
    installed = false;
}

HeapFigures HeapCounter::Live() { return live; }
HeapFigures HeapCounter::Peak() { return peak; }
void HeapCounter::ResetPeak() { peak = live; }

#else

bool HeapCounter::Start() { return false; }
void HeapCounter::Stop() {}
HeapFigures HeapCounter::Live() { return {}; }
HeapFigures HeapCounter::Peak() { return {}; }
void HeapCounter::ResetPeak() {}

#endif
