// A growing array of plain values whose memory comes from the seam, grown in
// two steps so that a caller can get all the memory a change needs before it
// changes anything: reserve_one() makes sure one more element fits, getting a
// larger array beside this one when it is full; insert() and push_back() then
// cannot fail; unreserve() gives back a larger array that nothing used.
#pragma once

#include "abi/Allocation.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements move with memcpy");

public:
    static constexpr std::size_t kFirstCapacity = 4;

    GrowingArray() = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    ~GrowingArray() { release(); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    T& operator[](std::size_t index) {
        assert(index < size_);
        return data_[index];
    }
    const T& operator[](std::size_t index) const {
        assert(index < size_);
        return data_[index];
    }

    // Room for one more element; false, with nothing changed, when the larger
    // array cannot be had.
    bool reserve_one() {
        if (size_ < capacity_ || spare_ != nullptr) return true;
        const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
        if (capacity > SIZE_MAX / 2 / sizeof(T)) return false;
        spare_ = static_cast<T*>(com::AllocateMemory(capacity * sizeof(T)));
        if (spare_ == nullptr) return false;
        spareCapacity_ = capacity;
        return true;
    }
    void unreserve() {
        com::FreeMemory(spare_);
        spare_ = nullptr;
    }

    // value before the element at index at (at == size() appends); needs the
    // room of reserve_one when the array is full.
    void insert(std::size_t at, const T& value) {
        assert(at <= size_);
        if (size_ == capacity_) adopt_spare();
        std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(T));
        data_[at] = value;
        ++size_;
    }
    void push_back(const T& value) { insert(size_, value); }

    // Keeps, in their order, the elements for which keep answers true.
    template <class Keep>
    void retain(Keep keep) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            if (keep(data_[i])) data_[kept++] = data_[i];
        }
        size_ = kept;
    }

    void release() {
        unreserve();
        com::FreeMemory(data_);
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

private:
    void adopt_spare() {
        assert(spare_ != nullptr && "a full array grows only after reserve_one");
        if (size_ > 0) std::memcpy(spare_, data_, size_ * sizeof(T));
        com::FreeMemory(data_);
        data_ = spare_;
        capacity_ = spareCapacity_;
        spare_ = nullptr;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    T* spare_ = nullptr;
    std::size_t spareCapacity_ = 0;
};
