// What the bag's inspector reads of a bag built in this process from the
// same code as the library, after it was used as the timed bags are: every
// key added, looked up and missed, cleared and refilled.
#pragma once

#include "shared/KeySet.h"

struct InspectedFigures {
    double readsPerHit;  // the mean number of records read to find a stored key
    int switches;        // 1 when the bag moved to its keyed hash, else 0
};

InspectedFigures InspectBag(const KeySet& keys);
