// The mean number of records the bag reads to find each stored key, counted
// by the tests' inspector on a bag built in this process from the same code
// as the library.
#pragma once

#include "KeySet.h"

double ReadsPerHit(const KeySet& keys);
