// The classes a module can make by name, one row each.
#pragma once

#include "abi/Platform.h"

#include <cstddef>
#include <string_view>

namespace com {

struct ClassRow {
    std::string_view name;
    const GUID& classId;
    // Makes an object and stores its interface riid in *out (null on failure).
    HRESULT (*make)(REFIID riid, void** out);
};

// The rows of one module's table, in the order they are searched.
struct ClassList {
    const ClassRow* begin;
    const ClassRow* end;
};

// The module's table, which each program or DLL defines beside its own entry
// ids: the object model knows no class of its own.
extern const ClassList kModuleClasses;

// The module's row for name, compared with ASCII letters folded; null if none.
const ClassRow* FindClass(std::string_view name);

// Releases what *variable holds (leaving null there), then stores a new
// object of the class called name, through interface riid. *variable stays
// null when no class bears that name, the class does not answer riid, or the
// object cannot be made.
void CreateByName(void** variable, std::string_view name, REFIID riid);

template <class Interface>
void CreateByName(Interface** variable, std::string_view name, REFIID riid) {
    CreateByName(reinterpret_cast<void**>(variable), name, riid);
}

}  // namespace com
