// The middle of some figures (the upper one of the two middles of an even
// count), which one odd run cannot move.
#pragma once

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
