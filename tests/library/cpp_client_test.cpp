// A C++ client that links the import library: the interface's slots called
// as methods, interface ids taken with __uuidof and IID_PPV_ARGS, and every
// reference held by an owner that releases it. Built by the MinGW toolchain
// and, against the installed kit, by an MSVC-ABI one; it needs no C++ runtime
// (no exceptions, no run-time types, nothing constructed before main).
#include "termhoard.h"

#include <ocidl.h>
#include <stdio.h>
#include <string.h>

extern "C" {
#include "ByteStrings.h"
#include "Check.h"
}

// Wine's headers, which stand in for the Windows SDK's in the MSVC-ABI build
// here, give the system interfaces no uuid attribute and have no
// IID_PPV_ARGS; the SDK's give these same ids and the same macro.
#ifdef _MSC_VER
struct __declspec(uuid("00000000-0000-0000-C000-000000000046")) IUnknown;
struct __declspec(uuid("00000001-0000-0000-C000-000000000046")) IClassFactory;
struct __declspec(uuid("00020400-0000-0000-C000-000000000046")) IDispatch;
struct __declspec(uuid("B196B284-BAB4-101A-B69C-00AA00341D07")) IConnectionPointContainer;
#endif
#ifndef IID_PPV_ARGS
template <class Interface>
void** IID_PPV_ARGS_Helper(Interface** variable) {
    return reinterpret_cast<void**>(variable);
}
#define IID_PPV_ARGS(variable) __uuidof(**(variable)), IID_PPV_ARGS_Helper(variable)
#endif

namespace {

// Owns one reference to an interface and releases it when it goes.
template <class Interface>
class Owned {
public:
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    // The variable for a call that hands out a reference: what this owner
    // held is released first, and the reference stored there is this owner's.
    Interface** put() {
        reset();
        return &pointer_;
    }
    // Hands the reference to the caller, who releases it from now on.
    Interface* detach() {
        Interface* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    void reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }
    // Another interface of the same object, asked for by that interface's
    // own id; the new reference is other's.
    template <class Other>
    HRESULT query(Owned<Other>& other) const {
        return pointer_->QueryInterface(IID_PPV_ARGS(other.put()));
    }

private:
    Interface* pointer_ = nullptr;
};

// A failed comparison prints what it got beside what it expected.
// Hexadecimal as a 32-bit value when it is one, so HRESULTs read as such.
unsigned long long AsHex(long long value) {
    return value >= -0x80000000LL && value < 0 ? static_cast<unsigned long long>(value) & 0xFFFFFFFFu
                                               : static_cast<unsigned long long>(value);
}

bool ExpectEqual(long long got, long long expected, const char* what, int line) {
    if (got == expected) return true;
    fprintf(stderr, "got %lld (0x%llX), expected %lld (0x%llX)\n", got, AsHex(got), expected, AsHex(expected));
    return CheckFailed(__FILE__, line, what) != 0;
}
#define EXPECT_EQUAL(got, expected) ExpectEqual((long long)(got), (long long)(expected), #got " == " #expected, __LINE__)

bool ExpectBytes(BSTR got, const char* bytes, unsigned length, const char* what, int line) {
    const unsigned gotLength = SysStringByteLen(got);
    if (HasBytes(got, bytes, length)) return true;
    fprintf(stderr, "got %u bytes:", gotLength);
    for (unsigned i = 0; i < gotLength; ++i) fprintf(stderr, " %02X", reinterpret_cast<const unsigned char*>(got)[i]);
    fprintf(stderr, "; expected %u bytes:", length);
    for (unsigned i = 0; i < length; ++i) fprintf(stderr, " %02X", static_cast<unsigned char>(bytes[i]));
    fputc('\n', stderr);
    return CheckFailed(__FILE__, line, what) != 0;
}
#define EXPECT_BYTES(got, bytes, length) ExpectBytes(got, bytes, length, #got " holds " #bytes, __LINE__)

template <class Interface>
ULONG CountOf(const Owned<Interface>& owner) {
    owner->AddRef();
    return owner->Release();
}

void CheckIds() {
    EXPECT_EQUAL(IsEqualGUID(__uuidof(iTermhoard), IID_iTermhoard), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(iTermhoard2), IID_iTermhoard2), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(iTermhoard3), IID_iTermhoard3), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(IUnknown), IID_IUnknown), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(IClassFactory), IID_IClassFactory), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(IDispatch), IID_IDispatch), TRUE);
    EXPECT_EQUAL(IsEqualGUID(__uuidof(IConnectionPointContainer), IID_IConnectionPointContainer), TRUE);
}

// Every slot through the C++ declaration: a slot out of order or of the
// wrong calling convention answers wrongly or breaks the stack.
void CheckSlots() {
    Owned<iTermhoard> bag;
    NewTermhoard(bag.put());
    REQUIRE(bag.get() != nullptr);
    BSTR red = NewBytes("red", 3), green = NewBytes("green", 5), blue = NewBytes("blue", 4);
    const int32_t zero = 0, one = 1, two = 2;
    EXPECT_EQUAL(bag->Count(), 0);
    EXPECT_EQUAL(bag->Add(&red), 0);
    EXPECT_EQUAL(bag->Add(&green), 1);
    EXPECT_EQUAL(bag->Add(&red), 0);
    EXPECT_EQUAL(bag->Count(), 2);
    EXPECT_EQUAL(bag->Contains(&green), -1);
    EXPECT_EQUAL(bag->Contains(&blue), 0);
    EXPECT_EQUAL(bag->Find(&green), 1);
    EXPECT_EQUAL(bag->Find(&blue), -1);
    BSTR item = bag->Item(&one);
    EXPECT_BYTES(item, "green", 5);
    SysFreeString(item);
    EXPECT_EQUAL(reinterpret_cast<INT_PTR>(bag->Item(&two)), 0);
    bag->Clear();
    EXPECT_EQUAL(bag->Count(), 0);
    EXPECT_EQUAL(reinterpret_cast<INT_PTR>(bag->Item(&zero)), 0);
    EXPECT_EQUAL(bag->Add(&blue), 0);
    EXPECT_EQUAL(bag.detach()->Release(), 0);
    SysFreeString(red);
    SysFreeString(green);
    SysFreeString(blue);
}

// The bytes face through its C++ declaration, reached by IID_PPV_ARGS: the
// same object, iTermhoard's slots inherited, its own four after them.
void CheckBytesFace() {
    Owned<iTermhoard> bag;
    NewTermhoard(bag.put());
    REQUIRE(bag.get() != nullptr);
    Owned<iTermhoard2> bytes;
    EXPECT_EQUAL(bag.query(bytes), S_OK);
    REQUIRE(bytes.get() != nullptr);
    EXPECT_EQUAL(static_cast<iTermhoard*>(bytes.get()) == bag.get(), true);
    EXPECT_EQUAL(bytes->AddBytes("red", 3), 0);
    EXPECT_EQUAL(bytes->AddBytes("gr\0en", 5), 1);
    EXPECT_EQUAL(bytes->Count(), 2);
    EXPECT_EQUAL(bytes->FindBytes("gr\0en", 5), 1);
    EXPECT_EQUAL(bytes->FindBytes("gr", 2), -1);
    EXPECT_EQUAL(bytes->ContainsBytes("red", 3), -1);
    EXPECT_EQUAL(bytes->ContainsBytes("red", -3), 0);
    const int32_t one = 1;
    BSTR item = bag->Item(&one);
    EXPECT_BYTES(item, "gr\0en", 5);
    SysFreeString(item);
    const void* lent = nullptr;
    int32_t length = 0;
    EXPECT_EQUAL(bytes->ItemBytes(1, &lent, &length), -1);
    EXPECT_EQUAL(length, 5);
    BSTR copy = lent == nullptr ? nullptr : SysAllocStringByteLen(static_cast<const char*>(lent), UINT(length));
    EXPECT_BYTES(copy, "gr\0en", 5);
    SysFreeString(copy);
    EXPECT_EQUAL(bytes->ItemBytes(2, &lent, &length), 0);
    EXPECT_EQUAL(reinterpret_cast<INT_PTR>(lent), 0);
    EXPECT_EQUAL(length, 0);
    bytes->Clear();
    EXPECT_EQUAL(bag->Count(), 0);
    EXPECT_EQUAL(CountOf(bag), 2);
}

// The batch face likewise: the same object, the bytes face's slots
// inherited, its own two after them.
void CheckBatchFace() {
    Owned<iTermhoard> bag;
    NewTermhoard(bag.put());
    REQUIRE(bag.get() != nullptr);
    Owned<iTermhoard3> batch;
    EXPECT_EQUAL(bag.query(batch), S_OK);
    REQUIRE(batch.get() != nullptr);
    EXPECT_EQUAL(static_cast<iTermhoard*>(batch.get()) == bag.get(), true);
    EXPECT_EQUAL(batch->AddBytes("red", 3), 0);
    const char bytes[] = "greenred\0b";
    const int32_t lengths[] = {5, 3, 2, 5};
    int32_t indices[4] = {};
    EXPECT_EQUAL(batch->FindMany(bytes, lengths, 3, indices), 3);
    EXPECT_EQUAL(indices[0], -1);
    EXPECT_EQUAL(indices[1], 0);
    EXPECT_EQUAL(indices[2], -1);
    EXPECT_EQUAL(batch->AddMany(bytes, lengths, 3, indices), 3);
    EXPECT_EQUAL(indices[0], 1);
    EXPECT_EQUAL(indices[1], 0);
    EXPECT_EQUAL(indices[2], 2);
    EXPECT_EQUAL(batch->FindBytes("\0b", 2), 2);
    EXPECT_EQUAL(batch->AddMany(bytes, lengths, -1, indices), -1);
    EXPECT_EQUAL(batch->FindMany(bytes, lengths, 4, nullptr), -1);
    EXPECT_EQUAL(bag->Count(), 3);
    EXPECT_EQUAL(CountOf(bag), 2);
}

void CheckByteExactStrings() {
    static const struct {
        const char* bytes;
        unsigned length;
    } cases[] = {
        {"\0", 1}, {"a\0b", 3}, {"\x80\xff\xfe", 3}, {"\x80\xff", 2}, {"ABC", 3}, {"abc", 3},
    };
    Owned<iTermhoard> bag;
    NewTermhoard(bag.put());
    REQUIRE(bag.get() != nullptr);
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof cases / sizeof cases[0]); ++i) {
        BSTR text = NewBytes(cases[i].bytes, cases[i].length);
        EXPECT_EQUAL(bag->Add(&text), i);
        BSTR item = bag->Item(&i);
        EXPECT_BYTES(item, cases[i].bytes, cases[i].length);
        SysFreeString(item);
        SysFreeString(text);
    }
}

// The same object through each of its interfaces, one count for all, asked
// for by IID_PPV_ARGS; refused ids leave the variable null.
void CheckInterfacesAndCounts() {
    Owned<iTermhoard> bag;
    NewTermhoard(bag.put());
    REQUIRE(bag.get() != nullptr);
    EXPECT_EQUAL(CountOf(bag), 1);
    {
        Owned<IClassFactory> factory;
        Owned<IUnknown> unknown;
        Owned<iTermhoard> again;
        EXPECT_EQUAL(bag.query(factory), S_OK);
        EXPECT_EQUAL(bag.query(unknown), S_OK);
        EXPECT_EQUAL(unknown.query(again), S_OK);
        REQUIRE(factory.get() != nullptr && unknown.get() != nullptr);
        EXPECT_EQUAL(again.get() == bag.get(), true);
        EXPECT_EQUAL(CountOf(bag), 4);

        Owned<iTermhoard> second;
        EXPECT_EQUAL(factory->CreateInstance(nullptr, IID_PPV_ARGS(second.put())), S_OK);
        REQUIRE(second.get() != nullptr);
        EXPECT_EQUAL(second.get() != bag.get(), true);
        EXPECT_EQUAL(CountOf(second), 1);
        EXPECT_EQUAL(second->Count(), 0);

        Owned<IDispatch> dispatch;
        Owned<IConnectionPointContainer> container;
        EXPECT_EQUAL(bag.query(dispatch), E_NOINTERFACE);
        EXPECT_EQUAL(reinterpret_cast<INT_PTR>(dispatch.get()), 0);
        EXPECT_EQUAL(bag.query(container), E_NOINTERFACE);
        EXPECT_EQUAL(reinterpret_cast<INT_PTR>(container.get()), 0);
        EXPECT_EQUAL(CountOf(bag), 4);
    }
    EXPECT_EQUAL(CountOf(bag), 1);
    EXPECT_EQUAL(bag.detach()->Release(), 0);
}

}  // namespace

int main() {
    CheckIds();
    CheckSlots();
    CheckBytesFace();
    CheckBatchFace();
    CheckByteExactStrings();
    CheckInterfacesAndCounts();
    return CheckResult();
}
