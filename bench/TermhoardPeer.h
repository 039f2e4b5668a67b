// Termhoard as a client uses it: the library loaded at run time, a bag from
// NewTermhoard, byte-string handles made once and passed by address through
// the slots of iTermhoard; and the same bag through its bytes face.
#pragma once

#include "Peer.h"
#include "termhoard.h"

#include <string_view>

// The export of the library loaded at run time (natively, the classes
// compiled in); null when the library or its export cannot be found.
NewTermhoardFunction TermhoardFactory();

// What both faces share: a bag of the container's own, released with it.
template <class Face>
struct TermhoardOf {
    ~TermhoardOf() {
        if (bag != nullptr) bag->Release();
    }
    void Clear() { bag->Clear(); }

    Face* bag = nullptr;
};

struct TermhoardBag : TermhoardOf<iTermhoard> {
    using Key = BSTR;
    static constexpr const char* kName = "Termhoard";
    static Key MakeKey(const std::string& text) {
        return SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size()));
    }
    static void FreeKey(Key& key) { SysFreeString(key); }

    void Create() { TermhoardFactory()(&bag); }
    int32_t Add(const Key& key) { return bag->Add(&key); }
    int32_t Find(const Key& key) { return bag->Find(&key); }
    int64_t Item(int32_t k) {
        BSTR text = bag->Item(&k);
        const int64_t checksum = LengthAndFirstByte(text, SysStringByteLen(text));
        SysFreeString(text);
        return checksum;
    }
};

// The bytes face: the caller's own pointer and length, no handle per call,
// and the bag's own bytes lent back.
struct TermhoardBytes : TermhoardOf<iTermhoard2> {
    using Key = std::string_view;
    static constexpr const char* kName = "Termhoard bytes";
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}

    void Create() {
        iTermhoard* first = nullptr;
        TermhoardFactory()(&first);
        first->QueryInterface(IID_iTermhoard2, reinterpret_cast<void**>(&bag));
        first->Release();
    }
    int32_t Add(const Key& key) { return bag->AddBytes(key.data(), static_cast<int32_t>(key.size())); }
    int32_t Find(const Key& key) { return bag->FindBytes(key.data(), static_cast<int32_t>(key.size())); }
    int64_t Item(int32_t k) {
        const void* bytes = nullptr;
        int32_t length = 0;
        bag->ItemBytes(k, &bytes, &length);
        return LengthAndFirstByte(bytes, static_cast<std::size_t>(length));
    }
};
