// Byte strings at the boundary: a handle points at the first byte, the 32-bit
// byte length sits just before it, and a null handle is the empty string.
#pragma once

#include "abi/Allocation.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace com {

inline uint32_t ByteLength(BSTR text) {
    if (text == nullptr) return 0;
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(text) - sizeof(length), sizeof(length));
    return length;
}

// The handle's bytes, read in place.
inline std::string_view Bytes(BSTR text) {
    return {reinterpret_cast<const char*>(text), ByteLength(text)};
}

// A new handle with a copy of bytes; the empty string becomes the null
// handle. False only when the allocation failed, and then out is null.
inline bool CopyBytes(std::string_view bytes, BSTR& out) {
    if (bytes.empty()) {
        out = nullptr;
        return true;
    }
    out = AllocateString(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return out != nullptr;
}

// Owns one handle and frees it through the seam.
class UniqueString {
public:
    UniqueString() = default;
    explicit UniqueString(BSTR text) : text_(text) {}
    UniqueString(const UniqueString&) = delete;
    UniqueString& operator=(const UniqueString&) = delete;
    UniqueString(UniqueString&& other) noexcept : text_(other.release()) {}
    UniqueString& operator=(UniqueString&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueString() { FreeString(text_); }

    BSTR get() const { return text_; }
    // The handle variable itself, for slots that take a string by reference.
    const BSTR* address() const { return &text_; }
    BSTR* put() {
        reset();
        return &text_;
    }
    // Hands the handle to the caller, who frees it from now on.
    BSTR release() {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }
    void reset(BSTR text = nullptr) {
        FreeString(text_);
        text_ = text;
    }
    std::string_view bytes() const { return Bytes(text_); }

private:
    BSTR text_ = nullptr;
};

}  // namespace com
