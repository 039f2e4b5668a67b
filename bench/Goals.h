// The goals of the benchmark, one table of data, judged on the figures of a
// run: each goal bounds a figure of one peer, either by itself or as a ratio
// to a figure of another peer (or of its own).
#pragma once

#include "Results.h"

#include <ostream>
#include <string>

// Prints, for every goal, its figure or ratio on every workload it applies to
// with met or missed; answers whether all that could be judged were met.
// Both builds have the same goals.
bool JudgeGoals(const Results& results, std::ostream& out);
