// Termhoard as a client uses it: the library loaded at run time, a bag from
// NewTermhoard, byte-string handles made once and passed by address through
// the slots of iTermhoard; the same bag through its bytes face; and both
// faces of a second, baseline build of the library in the same process, to
// hold the current build against it.
#pragma once

#include "Peer.h"
#include "termhoard.h"

#include <new>
#include <string>
#include <string_view>

enum class Build { Current, Baseline };

// Loads the baseline library from path; false when it or its export cannot
// be found, or when the system answers the module already loaded.
bool LoadBaseline(const std::string& path);

// The export of a build's library (the current one beside this program;
// natively, the classes compiled in); null when it is not loaded.
NewTermhoardFunction TermhoardFactory(Build build);

// What both faces share: a bag of the container's own, released with it.
template <class Face>
struct TermhoardOf {
    ~TermhoardOf() {
        if (bag != nullptr) bag->Release();
    }
    void Clear() { bag->Clear(); }

    Face* bag = nullptr;
};

template <Build kBuild>
struct TermhoardHandlesOf : TermhoardOf<iTermhoard> {
    using Key = BSTR;
    static constexpr const char* kName = kBuild == Build::Current ? "Termhoard" : "Termhoard baseline";
    static Key MakeKey(const std::string& text) {
        const Key key = SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size()));
        if (key == nullptr) throw std::bad_alloc();  // a null handle would be the empty string
        return key;
    }
    static void FreeKey(Key& key) { SysFreeString(key); }
    static std::string_view BytesOf(Key key) { return {reinterpret_cast<const char*>(key), SysStringByteLen(key)}; }

    void Create() { TermhoardFactory(kBuild)(&bag); }
    int32_t Add(const Key& key) { return bag->Add(&key); }
    int32_t Find(const Key& key) { return bag->Find(&key); }
    int64_t Item(int32_t k) {
        BSTR text = bag->Item(&k);
        const int64_t checksum = LengthAndFirstByte(text, SysStringByteLen(text));
        SysFreeString(text);
        return checksum;
    }
    // What Item costs at the least: a handle of the same bytes made and freed.
    int64_t HandleCopy(const Key& key) {
        BSTR text = SysAllocStringByteLen(reinterpret_cast<const char*>(key), SysStringByteLen(key));
        const int64_t checksum = LengthAndFirstByte(text, SysStringByteLen(text));
        SysFreeString(text);
        return checksum;
    }
};

using TermhoardBag = TermhoardHandlesOf<Build::Current>;
using TermhoardBaseline = TermhoardHandlesOf<Build::Baseline>;

// The bytes face: the caller's own pointer and length, no handle per call,
// and the bag's own bytes lent back.
template <Build kBuild>
struct TermhoardBytesOf : TermhoardOf<iTermhoard2> {
    using Key = std::string_view;
    static constexpr const char* kName = kBuild == Build::Current ? "Termhoard bytes" : "Termhoard baseline bytes";
    static Key MakeKey(const std::string& text) { return text; }
    static void FreeKey(Key&) {}
    static std::string_view BytesOf(Key key) { return key; }

    void Create() {
        iTermhoard* first = nullptr;
        TermhoardFactory(kBuild)(&first);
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
    // The least a call through the slot table costs, on the same bag.
    int32_t EmptyCall() { return bag->Count(); }
};

using TermhoardBytes = TermhoardBytesOf<Build::Current>;
using TermhoardBaselineBytes = TermhoardBytesOf<Build::Baseline>;
