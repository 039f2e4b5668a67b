// The type library inside Termhoard.dll, read as a binding tool reads it:
// loaded from the DLL's path without registration, its interface compared
// slot by slot with the public header, its module entry resolved to the
// export.
#include "TypeLibrary.h"

#include <gtest/gtest.h>

namespace {

// The library's own id and version, which bindings record.
// {2D8EC8D2-0E94-4164-A2CE-364A5F4532E1}
const GUID kLibraryId = {0x2D8EC8D2, 0x0E94, 0x4164, {0xA2, 0xCE, 0x36, 0x4A, 0x5F, 0x45, 0x32, 0xE1}};

// Gives the braced, hyphenated text form, so a failed comparison prints both ids readably and the
// same string can serve as a registry key name.
std::string GuidText(const GUID& id) {
    // The braced form is 38 characters plus a terminator, 39 in all, so 40 is enough and the call
    // does not fail for space.
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return Utf8(text);
}

// Copies char by char without decoding, which is correct for ASCII only; the names passed in are
// C++ identifiers.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// HKEY_CLASSES_ROOT merges the machine's and the current user's classes, so a registration made
// for either is seen.
bool RegistryKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Each interface as the header has it: its id, what it derives from, and
// its own slots in table order.
struct Face {
    const char* name;
    const GUID* id;
    const GUID* base;
    std::vector<SlotShape> slots;
    // For iTermhoard2 this is 13: the 9 of iTermhoard, which include the three of IUnknown, plus 4
    // of its own. A new slot changes this number and that of each interface derived from it.
    UINT tableSlots;  // all of them, the inherited ones included
};

// Built on the first call and kept until exit, so the returned reference stays valid across tests.
const std::vector<Face>& Faces() {
    static const std::vector<Face> faces = {
        {"iTermhoard", &IID_iTermhoard, &IID_IUnknown, HeaderBagSlots(), 9},
        {"iTermhoard2", &IID_iTermhoard2, &IID_iTermhoard, HeaderBytesSlots(), 13},
        {"iTermhoard3", &IID_iTermhoard3, &IID_iTermhoard2, HeaderBatchSlots(), 15},
    };
    return faces;
}

class TypeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadTermhoardTypeLib();
        // A fatal failure here makes googletest skip the test body, so the tests use library_
        // without checking it again.
        ASSERT_TRUE(library_);
    }

    // EXPECT is used because ASSERT needs a function returning void; callers must therefore check
    // the pointer themselves before using it.
    com::InterfacePtr<ITypeInfo> Described(const Face& face) {
        com::InterfacePtr<ITypeInfo> info;
        EXPECT_EQ(library_->GetTypeInfoOfGuid(*face.id, info.put()), S_OK) << face.name << " in the library";
        return info;
    }

    com::InterfacePtr<ITypeLib> library_;
};

TEST_F(TypeLibrary, HasItsOwnIdAndVersionAndRegistersNothing) {
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(GuidText(attributes->guid), GuidText(kLibraryId));
    // The release's major and minor version, as the header gives them.
    EXPECT_EQ(attributes->wMajorVerNum, TERMHOARD_VERSION_MAJOR);
    EXPECT_EQ(attributes->wMinorVerNum, TERMHOARD_VERSION_MINOR);
    // The expected kind follows the pointer size of the test process: 8 bytes means SYS_WIN64, 4
    // means SYS_WIN32.
    EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    // The attributes belong to the library and must go back to it after the last read; the checks
    // above are non-fatal, so this line is always reached.
    library_->ReleaseTLibAttr(attributes);
    // The interfaces and the module, nothing else.
    EXPECT_EQ(library_->GetTypeInfoCount(), Faces().size() + 1);

    EXPECT_FALSE(RegistryKeyExists("TypeLib\\" + GuidText(kLibraryId)));
    for (const Face& face : Faces()) EXPECT_FALSE(RegistryKeyExists("Interface\\" + GuidText(*face.id)));
    EXPECT_FALSE(RegistryKeyExists("CLSID\\" + GuidText(CLSID_cTermhoard)));
}

TEST_F(TypeLibrary, EachInterfaceExtendsItsBaseByItsOwnSlots) {
    for (const Face& face : Faces()) {
        SCOPED_TRACE(face.name);
        com::InterfacePtr<ITypeInfo> described = Described(face);
        ASSERT_TRUE(described);
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(described->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
        // cFuncs counts the interface's own functions, while cbSizeVft below covers the whole
        // table in bytes: for iTermhoard2, 4 functions but 13 * 8 = 104 bytes in a 64-bit process.
        EXPECT_EQ(attributes->cFuncs, face.slots.size());
        EXPECT_EQ(attributes->cVars, 0);
        EXPECT_EQ(attributes->cbSizeVft, face.tableSlots * sizeof(void*));
        EXPECT_EQ(attributes->cImplTypes, 1);
        described->ReleaseTypeAttr(attributes);

        // The reference is a handle that has meaning only to the type info that issued it, so
        // described also has to resolve it.
        HREFTYPE baseReference = 0;
        com::InterfacePtr<ITypeInfo> base;
        ASSERT_EQ(described->GetRefTypeOfImplType(0, &baseReference), S_OK);
        ASSERT_EQ(described->GetRefTypeInfo(baseReference, base.put()), S_OK) << "the base";
        ASSERT_EQ(base->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(GuidText(attributes->guid), GuidText(*face.base));
        base->ReleaseTypeAttr(attributes);
    }
}

TEST_F(TypeLibrary, EverySlotIsTheHeadersSlot) {
    for (const Face& face : Faces()) {
        com::InterfacePtr<ITypeInfo> described = Described(face);
        ASSERT_TRUE(described);
        for (size_t slot = 0; slot < face.slots.size(); ++slot) {
            const SlotShape& expected = face.slots[slot];
            SCOPED_TRACE(std::string(face.name) + " " + expected.name + " in the header");
            // In table order, and found by name as a binding finds it.
            FunctionDescription inOrder(described.get(), UINT(slot));
            ASSERT_TRUE(inOrder);
            EXPECT_EQ(ShapeOf(described.get(), *inOrder).name, expected.name) << "function " << slot << " of the library";
            const int index = FunctionIndexByName(described.get(), Wide(expected.name).c_str());
            // Fatal, because a negative index cast to UINT would become a huge function number.
            ASSERT_GE(index, 0) << expected.name << " not in the library";
            FunctionDescription function(described.get(), UINT(index));
            ASSERT_TRUE(function);
            const SlotShape shape = ShapeOf(described.get(), *function);
            EXPECT_EQ(shape.offset, expected.offset);
            EXPECT_EQ(shape.signature, expected.signature);
            EXPECT_EQ(shape.directions, expected.directions) << "what the slot reads and writes";
            // Callable through the table only, not by IDispatch.
            EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(function->invkind, INVOKE_FUNC);
        }
    }
}

TEST_F(TypeLibrary, ModuleEntryIsTheExport) {
    com::InterfacePtr<ITypeInfo> module = ModuleOf(library_.get());
    ASSERT_TRUE(module) << "no module in the library";
    const SlotShape expected = HeaderExport();
    const int index = FunctionIndexByName(module.get(), Wide(expected.name).c_str());
    ASSERT_GE(index, 0) << expected.name << " not in the module";
    FunctionDescription function(module.get(), UINT(index));
    ASSERT_TRUE(function);
    // Offsets are not compared here, since a static function has no table slot.
    EXPECT_EQ(ShapeOf(module.get(), *function).signature, expected.signature);
    EXPECT_EQ(function->funckind, FUNC_STATIC);
    // Fatal, since the next check reads parameter 0.
    ASSERT_EQ(function->cParams, 1);
    // The mask drops other flags, and both bits must remain: in alone or out alone fails.
    EXPECT_EQ(function->lprgelemdescParam[0].paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT),
              PARAMFLAG_FIN | PARAMFLAG_FOUT)
        << "the variable is read (released) and written";

    BSTR dll = nullptr;
    BSTR entryName = nullptr;
    WORD ordinal = 0;
    ASSERT_EQ(module->GetDllEntry(function->memid, INVOKE_FUNC, &dll, &entryName, &ordinal), S_OK);
    EXPECT_EQ(Utf8(dll), "Termhoard.dll");
    EXPECT_EQ(Utf8(entryName), "(null)") << "the entry is the ordinal";
    EXPECT_EQ(ordinal, 1);
    // GetDllEntry hands both strings to the caller to free; SysFreeString accepts null.
    SysFreeString(dll);
    SysFreeString(entryName);

    // Loaded before AddressOfMember so that the bare name in the module entry finds the image
    // already in the process, and held until both addresses are compared.
    HMODULE library = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(library, nullptr);
    void* resolved = nullptr;
    EXPECT_EQ(module->AddressOfMember(function->memid, INVOKE_FUNC, &resolved), S_OK);
    // One address comes through the type library's ordinal, the other through the export name;
    // equality shows that both lead to the same function.
    EXPECT_EQ(resolved, reinterpret_cast<void*>(GetProcAddress(library, "NewTermhoard")));
    FreeLibrary(library);
}

}  // namespace
