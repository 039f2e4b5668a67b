// What one full container costs in memory, measured in a process of its own
// so that nothing another peer or an earlier workload left behind is counted:
// the heap bytes of its blocks, and the private memory committed for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MemoryInUse {
    int64_t heap;       // every busy block of every heap, with its overhead
    int64_t committed;  // private committed pages of the address space, less the heaps' free blocks
};

// What the process holds now; nothing natively.
std::optional<MemoryInUse> MeasureMemoryInUse();

// The probe's side: how this program is started to measure one container,
// and what it answers, per string.
struct MemoryProbe {
    std::string peer;
    std::string keys;
    std::size_t n = 0;
    std::string words;   // the word list's path
    std::string answer;  // the file the figures go to
    std::string baseline;  // the baseline library's path, or empty

    std::vector<std::string> Arguments() const;
    // Reads the arguments after --probe; false when they do not make a probe.
    bool Parse(const std::vector<std::string>& arguments);
};

struct MemoryPerString {
    double heap;
    double committed;
    double refilled;  // committed once the container was cleared and filled again
};

// Starts this program again with the probe's arguments and waits for its
// figures; nothing when the probe cannot run or does not answer.
std::optional<MemoryPerString> RunInFreshProcess(const MemoryProbe& probe);

// The started process writes its figures with this.
bool WriteAnswer(const MemoryProbe& probe, const MemoryPerString& figures);
