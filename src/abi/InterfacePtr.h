// Owns one reference to an interface and releases it when it goes.
#pragma once

#include "abi/Platform.h"

namespace com {

template <class Interface>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Takes over a reference the caller owned.
    explicit InterfacePtr(Interface* pointer) : pointer_(pointer) {}
    InterfacePtr(const InterfacePtr&) = delete;
    InterfacePtr& operator=(const InterfacePtr&) = delete;
    InterfacePtr(InterfacePtr&& other) noexcept : pointer_(other.release()) {}
    InterfacePtr& operator=(InterfacePtr&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~InterfacePtr() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // The variable itself, for calls that release what it holds and store a
    // new reference in it (CreateByName, NewTermhoard).
    Interface** variable() { return &pointer_; }
    // Empties the variable first, for calls that only store into it.
    Interface** put() {
        reset();
        return &pointer_;
    }
    // The same for slots that store through a void** (QueryInterface,
    // CreateInstance): the variable's address as the slot wants it.
    void** put_void() { return reinterpret_cast<void**>(put()); }
    // Hands the reference to the caller, who releases it from now on.
    Interface* release() {
        Interface* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    void reset(Interface* pointer = nullptr) {
        Interface* old = pointer_;
        pointer_ = pointer;
        if (old != nullptr) old->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace com
