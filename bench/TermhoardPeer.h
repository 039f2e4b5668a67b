// Termhoard as a client uses it: the library loaded at run time, a bag from
// NewTermhoard, byte-string handles made once and passed by address through
// the slots of iTermhoard.
#pragma once

#include "Peer.h"
#include "termhoard.h"

// The export of the library loaded at run time (natively, the classes
// compiled in); null when the library or its export cannot be found.
NewTermhoardFunction TermhoardFactory();

struct TermhoardBag {
    using Key = BSTR;
    static constexpr const char* kName = "Termhoard";
    static Key MakeKey(const std::string& text) {
        return SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size()));
    }
    static void FreeKey(Key& key) { SysFreeString(key); }

    ~TermhoardBag() {
        if (bag != nullptr) bag->Release();
    }
    void Create() { TermhoardFactory()(&bag); }
    int32_t Add(const Key& key) { return bag->Add(&key); }
    int32_t Find(const Key& key) { return bag->Find(&key); }
    int64_t Item(int32_t k) {
        BSTR text = bag->Item(&k);
        const int64_t checksum = LengthAndFirstByte(text, SysStringByteLen(text));
        SysFreeString(text);
        return checksum;
    }
    void Clear() { bag->Clear(); }

    iTermhoard* bag = nullptr;
};
