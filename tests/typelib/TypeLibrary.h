// Termhoard's type library as a client reaches it: loaded from the DLL beside
// the test program, never from the registry, and read into the shapes that
// the header is compared with.
#pragma once

#include "abi/InterfacePtr.h"
#include "termhoard.h"

#include "SlotShape.h"

#include <oaidl.h>

#include <string>

// The full path of Termhoard.dll beside this program.
std::wstring LibraryPath();

// LoadTypeLibEx on the DLL's path with REGKIND_NONE; null (and a failed
// check) when that does not work.
com::InterfacePtr<ITypeLib> LoadTermhoardTypeLib();

// The type information of the library's one module, which describes the
// export; null (and a failed check when there are several) otherwise.
com::InterfacePtr<ITypeInfo> ModuleOf(ITypeLib* library);

// The text of a type as SlotShape writes it: "I4", "BSTR*", "iTermhoard**".
std::string TypeText(ITypeInfo* owner, const TYPEDESC& type);
std::string Utf8(const wchar_t* text);
// The shape of a function of owner, its name included.
SlotShape ShapeOf(ITypeInfo* owner, const FUNCDESC& function);

// A function description, released with its type information.
class FunctionDescription {
public:
    FunctionDescription(ITypeInfo* owner, UINT index);
    FunctionDescription(const FunctionDescription&) = delete;
    FunctionDescription& operator=(const FunctionDescription&) = delete;
    ~FunctionDescription();

    explicit operator bool() const { return description_ != nullptr; }
    const FUNCDESC* operator->() const { return description_; }
    const FUNCDESC& operator*() const { return *description_; }

private:
    ITypeInfo* owner_;
    FUNCDESC* description_ = nullptr;
};

// The index of the function called name in owner, or -1.
int FunctionIndexByName(ITypeInfo* owner, const wchar_t* name);
