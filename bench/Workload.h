// Times the operations of the comparison on every peer with one key set.
// The peers take turns round by round, so that whatever else the machine
// does falls on all of them alike; each figure is the median over several
// runs of the fastest round in each run, in ns per string.
#pragma once

#include "Operation.h"
#include "Peer.h"
#include "shared/KeySet.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct Timings {
    // NaN where the peer does not do the operation.
    std::array<double, kOperationCount> nsPerString{};
    std::string wrong;  // the first operation whose checksum did not match, or empty
    // The peer ran out of memory and was left out of the rest of the
    // workload: its times are NaN.
    bool outOfMemory = false;
};

struct Repeats {
    int runs;    // the median is taken over these
    int rounds;  // per run, the fastest is kept
};

// One Timings per peer, in the peers' order. Every peer has the keys loaded.
// A peer whose container cannot get the memory it asks for drops out and the
// others go on: in a 32-bit process at 10^7, a peer that keeps a copy of
// long keys may not fit beside them where the others do.
std::vector<Timings> MeasureTimes(const std::vector<Peer*>& peers, const KeySet& keys, Repeats repeats);
