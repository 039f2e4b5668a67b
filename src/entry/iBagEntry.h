// The entry's interface: the three IUnknown slots, then its six accessors.
#pragma once

#include "abi/Platform.h"

#include <cstdint>

struct iBagEntry : public IUnknown {
    virtual int32_t STDMETHODCALLTYPE get_Hash() = 0;             // slot 3
    virtual void STDMETHODCALLTYPE put_Hash(int32_t value) = 0;   // slot 4
    // Slot 5: a new copy of the text, owned by the caller; null when empty.
    virtual BSTR STDMETHODCALLTYPE get_Text() = 0;
    // Slot 6: stores a copy of the bytes; the argument stays the caller's.
    virtual void STDMETHODCALLTYPE put_Text(BSTR text) = 0;
    virtual int32_t STDMETHODCALLTYPE get_NextIndex() = 0;            // slot 7
    virtual void STDMETHODCALLTYPE put_NextIndex(int32_t value) = 0;  // slot 8
};
