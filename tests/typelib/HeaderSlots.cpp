// The public header's own account of its slots, read from the C view of
// include/termhoard.h: offsets from the slot-table struct, types from the
// function-pointer types of its members. Nothing here restates a type: a
// change to the header changes what this file reports.
#define CINTERFACE
#include "termhoard.h"

#include "SlotShape.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

// The type library's name for a C type (its VARTYPE, or the interface).
template <class T>
struct TypeName;
template <>
struct TypeName<void> { static std::string Get() { return "void"; } };
template <>
struct TypeName<int> { static std::string Get() { return "I4"; } };
template <>
struct TypeName<long> { static std::string Get() { return "I4"; } };
template <>
struct TypeName<unsigned long> { static std::string Get() { return "UI4"; } };
template <>
struct TypeName<BSTR> { static std::string Get() { return "BSTR"; } };
template <>
struct TypeName<iTermhoard> { static std::string Get() { return "iTermhoard"; } };
// A type library cannot describe a pointer to untyped memory: its bytes
// are described as unsigned chars, the same pointer in the same register.
template <>
struct TypeName<const void*> { static std::string Get() { return "UI1*"; } };
template <class T>
struct TypeName<const T> { static std::string Get() { return TypeName<T>::Get(); } };
template <class T>
struct TypeName<T*> { static std::string Get() { return TypeName<T>::Get() + "*"; } };

template <class... Parameters>
std::string ParameterList() {
    std::string list;
    ((list += (list.empty() ? "" : ",") + TypeName<Parameters>::Get()), ...);
    return list;
}

// A value or a pointer to const is only read; a pointer to anything else is
// written through.
template <class T>
struct Direction { static const char* Get() { return "in"; } };
template <class T>
struct Direction<T*> { static const char* Get() { return std::is_const_v<T> ? "in" : "out"; } };

template <class... Parameters>
std::string DirectionList() {
    std::string list;
    ((list += (list.empty() ? "" : ",") + std::string(Direction<Parameters>::Get())), ...);
    return list;
}

// The calling convention is part of a function pointer's type on 32-bit
// x86, so each one matches only its own overload; 64-bit Windows has one.
template <class Result, class... Parameters>
std::string SignatureOf(Result(__stdcall*)(Parameters...), const char* convention = "stdcall") {
    return std::string(convention) + " " + TypeName<Result>::Get() + "(" + ParameterList<Parameters...>() + ")";
}
#ifndef _WIN64
template <class Result, class... Parameters>
std::string SignatureOf(Result(__cdecl* function)(Parameters...)) {
    return SignatureOf(reinterpret_cast<Result(__stdcall*)(Parameters...)>(function), "cdecl");
}
#endif

// A slot's signature and directions without the interface pointer every
// slot takes first.
template <class Interface, class Result, class... Parameters>
std::string SlotSignatureOf(Result(__stdcall*)(Interface*, Parameters...)) {
    return SignatureOf(static_cast<Result(__stdcall*)(Parameters...)>(nullptr));
}
#ifndef _WIN64
template <class Interface, class Result, class... Parameters>
std::string SlotSignatureOf(Result(__cdecl*)(Interface*, Parameters...)) {
    return SignatureOf(static_cast<Result(__cdecl*)(Parameters...)>(nullptr));
}
#endif
template <class Function>
struct SlotDirections;
template <class Interface, class Result, class... Parameters>
struct SlotDirections<Result(__stdcall*)(Interface*, Parameters...)> {
    static std::string Get() { return DirectionList<Parameters...>(); }
};
#ifndef _WIN64
template <class Interface, class Result, class... Parameters>
struct SlotDirections<Result(__cdecl*)(Interface*, Parameters...)> {
    static std::string Get() { return DirectionList<Parameters...>(); }
};
#endif

#define HEADER_SLOT(table, name)                                                               \
    SlotShape {                                                                                \
        #name, long(offsetof(table, name)), SlotSignatureOf(table{}.name),                     \
            SlotDirections<decltype(table{}.name)>::Get()                                      \
    }

}  // namespace

std::vector<SlotShape> HeaderBagSlots() {
    return {HEADER_SLOT(iTermhoardVtbl, Add),   HEADER_SLOT(iTermhoardVtbl, Clear),
            HEADER_SLOT(iTermhoardVtbl, Contains), HEADER_SLOT(iTermhoardVtbl, Count),
            HEADER_SLOT(iTermhoardVtbl, Find),  HEADER_SLOT(iTermhoardVtbl, Item)};
}

std::vector<SlotShape> HeaderBytesSlots() {
    return {HEADER_SLOT(iTermhoard2Vtbl, AddBytes), HEADER_SLOT(iTermhoard2Vtbl, FindBytes),
            HEADER_SLOT(iTermhoard2Vtbl, ContainsBytes), HEADER_SLOT(iTermhoard2Vtbl, ItemBytes)};
}

std::vector<SlotShape> HeaderBatchSlots() {
    return {HEADER_SLOT(iTermhoard3Vtbl, AddMany), HEADER_SLOT(iTermhoard3Vtbl, FindMany)};
}

SlotShape HeaderExport() {
    return {"NewTermhoard", 0, SignatureOf(NewTermhoardFunction{}), ""};
}
