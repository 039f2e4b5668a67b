// The platform's COM types, ids, status values and string functions, from
// the Windows headers (native builds have stand-ins of them, host/include),
// and the comparisons of ids that every object makes.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <cstring>

namespace com {

// Ids are equal when all 16 bytes are, whatever their fields mean.
inline bool SameId(const GUID& left, const GUID& right) {
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

// A C client can pass a null id where the C++ slot takes a reference, which
// the compiler may assume is never null: read through a volatile, the
// address is really tested. It takes the address, since binding the null
// reference once more would itself be undefined.
inline bool IsNullId(const GUID* id) {
    const GUID* volatile address = id;
    return address == nullptr;
}

}  // namespace com
