/*
 * Measures a container's memory in a child process and brings the figures back through a file. The
 * parent turns a MemoryProbe into arguments, starts this same program and waits; the child
 * rebuilds the probe with Parse and reports with WriteAnswer. Arguments and Parse must therefore
 * agree on order and count, as WriteAnswer and the reading in RunInFreshProcess must on the three
 * figures.
 */
#include "MemoryProbe.h"

#include <fstream>

std::vector<std::string> MemoryProbe::Arguments() const {
    return {"--probe", peer, keys, std::to_string(n), words, answer, baseline};
}

bool MemoryProbe::Parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 7 || arguments[0] != "--probe") return false;
    peer = arguments[1];
    keys = arguments[2];
    // Throws when the text does not start with a number; a zero is refused by the return below.
    n = std::stoul(arguments[3]);
    words = arguments[4];
    answer = arguments[5];
    baseline = arguments[6];
    return n > 0;
}

bool WriteAnswer(const MemoryProbe& probe, const MemoryPerString& figures) {
    std::ofstream file(probe.answer);
    file << figures.heap << " " << figures.committed << " " << figures.refilled << "\n";
    return static_cast<bool>(file);
}

#ifdef _WIN32
#include <windows.h>

std::optional<MemoryInUse> MeasureMemoryInUse() {
    MemoryInUse use{0, 0};
    // The spare 16 entries leave room for heaps created between the two calls; the second call's
    // count then trims the list.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    for (HANDLE heap : heaps) {
        // The lock keeps other threads from changing the heap during the walk.
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) use.heap += entry.cbData + entry.cbOverhead;
            // Committed but free: what the keys' making gave back, which a
            // container may take without committing more.
            if (entry.wFlags == 0) use.committed -= entry.cbData + entry.cbOverhead;
        }
        HeapUnlock(heap);
    }
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            use.committed += static_cast<int64_t>(region.RegionSize);
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Past the last region the sum can wrap round to a lower address, which would restart the
        // walk.
        if (next <= address) break;  // the top of the address space
        address = next;
    }
    return use;
}

namespace {

std::string CommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    // The quotes keep a path with spaces whole and let an empty baseline still arrive as an
    // argument, so that Parse counts seven.
    for (const std::string& argument : arguments) line += "\"" + argument + "\" ";
    return line;
}

}  // namespace

std::optional<MemoryPerString> RunInFreshProcess(const MemoryProbe& probe) {
    char program[MAX_PATH];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return std::nullopt;
    std::vector<std::string> arguments = probe.Arguments();
    arguments.insert(arguments.begin(), program);
    std::string line = CommandLine(arguments);
    // An answer left by an earlier run would otherwise be read as this one's if the child wrote
    // nothing.
    DeleteFileA(probe.answer.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return std::nullopt;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream file(probe.answer);
    MemoryPerString figures{};
    if (!(file >> figures.heap >> figures.committed >> figures.refilled)) return std::nullopt;
    return figures;
}

#else

std::optional<MemoryInUse> MeasureMemoryInUse() { return std::nullopt; }
std::optional<MemoryPerString> RunInFreshProcess(const MemoryProbe&) { return std::nullopt; }

#endif
