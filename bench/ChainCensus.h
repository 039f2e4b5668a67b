// How many entries a lookup reads, counted on a bag built in this process
// from the same code as the library: the mean over every stored key (hits)
// and over every miss of a key set.
#pragma once

#include "KeySet.h"

struct ChainVisits {
    double perHit = 0;
    double perMiss = 0;
};

class ChainCensus {
public:
    static ChainVisits Of(const KeySet& keys);
};
