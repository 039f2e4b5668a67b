/*
 * Turns a class name into a new object by scanning the module's rows and calling the matching
 * row's make.
 */
#include "abi/ClassTable.h"

namespace com {
namespace {

// Independent of the locale; bytes outside a-z pass unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (AsciiUpper(left[i]) != AsciiUpper(right[i])) return false;
    }
    return true;
}

}  // namespace

// If two rows bear the same name, the first wins.
const ClassRow* FindClass(std::string_view name) {
    for (const ClassRow* row = kModuleClasses.begin; row != kModuleClasses.end; ++row) {
        if (SameNameIgnoringAsciiCase(row->name, name)) return row;
    }
    return nullptr;
}

void CreateByName(void** variable, std::string_view name, REFIID riid) {
    // The old reference goes first, whatever follows.
    auto* old = static_cast<IUnknown*>(*variable);
    *variable = nullptr;
    // Released only after the variable is null, so a destructor that reads it finds no dying
    // object.
    if (old != nullptr) old->Release();

    const ClassRow* row = FindClass(name);
    if (row == nullptr) return;
    // The HRESULT is dropped, so callers detect failure by the null left in the variable.
    row->make(riid, variable);
}

}  // namespace com
