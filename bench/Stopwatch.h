// Wall-clock time since construction, from the platform's monotonic clock.
#pragma once

#include <chrono>

class Stopwatch {
public:
    double ElapsedNs() const {
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
