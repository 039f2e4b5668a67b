// The public header's own account of its slots, read from the C view of
// include/termhoard.h: offsets from the slot-table struct, types from the
// function-pointer types of its members. Nothing here restates a type: a
// change to the header changes what this file reports.
#define CINTERFACE
#include "termhoard.h"

#include "SlotShape.h"

#include <cstddef>
#include <cstdint>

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

// A slot's signature without the interface pointer every slot takes first.
template <class Result, class... Parameters>
std::string SlotSignatureOf(Result(__stdcall*)(iTermhoard*, Parameters...)) {
    return SignatureOf(static_cast<Result(__stdcall*)(Parameters...)>(nullptr));
}
#ifndef _WIN64
template <class Result, class... Parameters>
std::string SlotSignatureOf(Result(__cdecl*)(iTermhoard*, Parameters...)) {
    return SignatureOf(static_cast<Result(__cdecl*)(Parameters...)>(nullptr));
}
#endif

#define HEADER_SLOT(name) \
    SlotShape { #name, long(offsetof(iTermhoardVtbl, name)), SlotSignatureOf(iTermhoardVtbl{}.name) }

}  // namespace

std::vector<SlotShape> HeaderBagSlots() {
    return {HEADER_SLOT(Add), HEADER_SLOT(Clear), HEADER_SLOT(Contains),
            HEADER_SLOT(Count), HEADER_SLOT(Find), HEADER_SLOT(Item)};
}

SlotShape HeaderExport() {
    return {"NewTermhoard", 0, SignatureOf(NewTermhoardFunction{})};
}
