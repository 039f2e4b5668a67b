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
};

struct Repeats {
    int runs;    // the median is taken over these
    int rounds;  // per run, the fastest is kept
};

// One Timings per peer, in the peers' order. Every peer has the keys loaded.
std::vector<Timings> MeasureTimes(const std::vector<Peer*>& peers, const KeySet& keys, Repeats repeats);
