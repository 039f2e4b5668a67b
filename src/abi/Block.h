// A fixed-length array of plain values whose memory comes from the seam, so
// growth can be tried first and committed only when every part of it exists.
#pragma once

#include "abi/Allocation.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace com {

template <class T>
class Block {
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { reset(); }

    // A new zero-filled array of length elements in place of nothing; false
    // (and this stays empty) when it cannot be had.
    bool allocate(uint32_t length) {
        reset();
        if (length > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
        void* memory = AllocateMemory(std::size_t{length} * sizeof(T));
        if (memory == nullptr) return false;
        data_ = static_cast<T*>(memory);
        length_ = length;
        zero();
        return true;
    }

    // Every element back to zero; the length stays.
    void zero() { std::memset(data_, 0, std::size_t{length_} * sizeof(T)); }

    void reset() {
        FreeMemory(data_);
        data_ = nullptr;
        length_ = 0;
    }

    void swap(Block& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(length_, other.length_);
    }

    T& operator[](uint32_t index) { return data_[index]; }
    const T& operator[](uint32_t index) const { return data_[index]; }
    T* data() { return data_; }
    uint32_t length() const { return length_; }

private:
    T* data_ = nullptr;
    uint32_t length_ = 0;
};

}  // namespace com
