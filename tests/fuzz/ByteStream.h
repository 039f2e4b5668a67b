// Reads a fuzzer input as a stream of small decisions; past its end every
// read is 0, so any input is a complete program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteStream {
public:
    ByteStream(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Done() const { return position_ >= size_; }

    uint8_t Next() { return Done() ? 0 : data_[position_++]; }

    // Up to length bytes, fewer when the input ends first.
    std::string Bytes(std::size_t length) {
        std::string bytes;
        while (bytes.size() < length && !Done()) bytes += static_cast<char>(Next());
        return bytes;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
