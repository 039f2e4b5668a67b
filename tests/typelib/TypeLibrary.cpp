/*
 * Loads the type library out of the DLL next to the running program and turns its function
 * descriptions into SlotShape text. A caller gets the library first, then a type info from it,
 * then a function by index, which FunctionIndexByName can find from a name and FunctionDescription
 * keeps until it is released. ShapeOf and TypeText need the ITypeInfo that the description came
 * from, because type references inside it are resolved through that owner. Many failures come back
 * as a null pointer, -1 or a word in brackets, so that a comparison can show them.
 */
#include "TypeLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

std::wstring LibraryPath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    // The + 1 keeps the backslash. In a path without one, npos + 1 wraps to 0 and the bare DLL
    // name is left.
    return program.substr(0, program.find_last_of(L'\\') + 1) + L"Termhoard.dll";
}

com::InterfacePtr<ITypeLib> LoadTermhoardTypeLib() {
    com::InterfacePtr<ITypeLib> library;
    const HRESULT loaded = LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.put());
    EXPECT_EQ(loaded, S_OK) << "LoadTypeLibEx of the DLL";
    return library;
}

com::InterfacePtr<ITypeInfo> ModuleOf(ITypeLib* library) {
    com::InterfacePtr<ITypeInfo> module;
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
        TYPEKIND kind = TKIND_MAX;
        if (library->GetTypeInfoType(index, &kind) == S_OK && kind == TKIND_MODULE) {
            EXPECT_FALSE(module) << "a second module at " << index;
            library->GetTypeInfo(index, module.put());
        }
    }
    return module;
}

std::string Utf8(const wchar_t* text) {
    if (text == nullptr) return "(null)";
    // Length -1 makes both calls include the terminating zero: three ASCII letters give size 4,
    // and three bytes remain at the end.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();  // the terminating zero
    return bytes;
}

static std::string ReferencedName(ITypeInfo* owner, HREFTYPE reference) {
    com::InterfacePtr<ITypeInfo> referenced;
    if (FAILED(owner->GetRefTypeInfo(reference, referenced.put()))) return "(unresolved)";
    BSTR name = nullptr;
    referenced->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::string text = Utf8(name);
    SysFreeString(name);
    return text;
}

std::string TypeText(ITypeInfo* owner, const TYPEDESC& type) {
    switch (type.vt) {
        // Recursion puts the innermost type first: a pointer to a pointer to iTermhoard becomes
        // "iTermhoard", then "iTermhoard*", then "iTermhoard**".
        case VT_PTR: return TypeText(owner, *type.lptdesc) + "*";
        case VT_USERDEFINED: return ReferencedName(owner, type.hreftype);
        case VT_VOID: return "void";
        case VT_I4: return "I4";
        case VT_UI1: return "UI1";
        case VT_UI4: return "UI4";
        case VT_INT: return "INT";
        case VT_BSTR: return "BSTR";
        case VT_HRESULT: return "HRESULT";
        default: return "vt" + std::to_string(type.vt);
    }
}

static std::string ConventionText(CALLCONV convention) {
    switch (convention) {
        case CC_STDCALL: return "stdcall";
        case CC_CDECL: return "cdecl";
        default: return "cc" + std::to_string(int(convention));
    }
}

SlotShape ShapeOf(ITypeInfo* owner, const FUNCDESC& function) {
    BSTR name = nullptr;
    UINT names = 0;
    // Room for one name asks for the function's own name without those of its parameters. The
    // string is ours to free.
    owner->GetNames(function.memid, &name, 1, &names);
    SlotShape shape{Utf8(name), long(function.oVft), ConventionText(function.callconv) + " ", ""};
    SysFreeString(name);
    shape.signature += TypeText(owner, function.elemdescFunc.tdesc) + "(";
    for (SHORT i = 0; i < function.cParams; ++i) {
        shape.signature += (i == 0 ? "" : ",") + TypeText(owner, function.lprgelemdescParam[i].tdesc);
    }
    shape.signature += ")";
    for (SHORT i = 0; i < function.cParams; ++i) {
        // The mask drops other parameter flags, so they cannot disturb the comparison. A parameter
        // with both flags, or with neither, reads "in-out".
        const USHORT flags = function.lprgelemdescParam[i].paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT);
        shape.directions += (i == 0 ? "" : ",") +
                            std::string(flags == PARAMFLAG_FIN ? "in" : flags == PARAMFLAG_FOUT ? "out" : "in-out");
    }
    return shape;
}

FunctionDescription::FunctionDescription(ITypeInfo* owner, UINT index) : owner_(owner) {
    // Null marks the failure for operator bool and keeps the destructor from releasing anything.
    // The owner is held as a plain pointer, so it must outlive this object.
    if (FAILED(owner_->GetFuncDesc(index, &description_))) description_ = nullptr;
}

FunctionDescription::~FunctionDescription() {
    if (description_ != nullptr) owner_->ReleaseFuncDesc(description_);
}

int FunctionIndexByName(ITypeInfo* owner, const wchar_t* name) {
    // As a late-binding client does it: the name gives the member id, the
    // member id the function.
    MEMBERID member = MEMBERID_NIL;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(owner->GetIDsOfNames(names, 1, &member))) return -1;
    com::InterfacePtr<ITypeInfo2> described;
    if (FAILED(owner->QueryInterface(IID_ITypeInfo2, described.put_void()))) return -1;
    UINT index = 0;
    if (FAILED(described->GetFuncIndexOfMemId(member, INVOKE_FUNC, &index))) return -1;
    return int(index);
}
