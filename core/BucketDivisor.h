// hash MOD TableSize without a division instruction: one multiply by a
// reciprocal fixed when the table size is, a shift, a multiply and a
// subtraction. Exact for every dividend below 2^31 (the range of the hash)
// and every divisor from 2 to 2^31 - 1: with l = ceil(log2 d) and
// m = ceil(2^(31+l) / d), m fits in 32 bits and m * d exceeds 2^(31+l) by
// less than 2^l, so floor(h * m / 2^(31+l)) is floor(h / d).
#pragma once

#include <cstdint>

class BucketDivisor {
public:
    BucketDivisor() = default;
    explicit BucketDivisor(uint32_t divisor) : divisor_(divisor) {
        uint32_t log = 1;
        while ((uint64_t{1} << log) < divisor) ++log;
        shift_ = log - 1;
        multiplier_ = static_cast<uint32_t>(((uint64_t{1} << (31 + log)) + divisor - 1) / divisor);
    }

    uint32_t Remainder(uint32_t dividend) const {
        const auto high = static_cast<uint32_t>((uint64_t{dividend} * multiplier_) >> 32);
        return dividend - (high >> shift_) * divisor_;
    }

private:
    uint32_t divisor_ = 1;
    uint32_t multiplier_ = 0;
    uint32_t shift_ = 0;
};
