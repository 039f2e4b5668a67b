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

std::string GuidText(const GUID& id) {
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return Utf8(text);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

bool RegistryKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class TypeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadTermhoardTypeLib();
        ASSERT_TRUE(library_);
        ASSERT_EQ(library_->GetTypeInfoOfGuid(IID_iTermhoard, bag_.put()), S_OK) << "iTermhoard in the library";
    }

    com::InterfacePtr<ITypeLib> library_;
    com::InterfacePtr<ITypeInfo> bag_;
};

TEST_F(TypeLibrary, HasItsOwnIdAndVersionAndRegistersNothing) {
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(GuidText(attributes->guid), GuidText(kLibraryId));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    library_->ReleaseTLibAttr(attributes);
    // The interface and the module, nothing else.
    EXPECT_EQ(library_->GetTypeInfoCount(), 2u);

    EXPECT_FALSE(RegistryKeyExists("TypeLib\\" + GuidText(kLibraryId)));
    EXPECT_FALSE(RegistryKeyExists("Interface\\" + GuidText(IID_iTermhoard)));
    EXPECT_FALSE(RegistryKeyExists("CLSID\\" + GuidText(CLSID_cTermhoard)));
}

TEST_F(TypeLibrary, BagInterfaceIsSixSlotsAfterIUnknown) {
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(bag_->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attributes->cFuncs, 6);
    EXPECT_EQ(attributes->cVars, 0);
    EXPECT_EQ(attributes->cbSizeVft, 9 * sizeof(void*));
    EXPECT_EQ(attributes->cImplTypes, 1);
    bag_->ReleaseTypeAttr(attributes);

    HREFTYPE baseReference = 0;
    com::InterfacePtr<ITypeInfo> base;
    ASSERT_EQ(bag_->GetRefTypeOfImplType(0, &baseReference), S_OK);
    ASSERT_EQ(bag_->GetRefTypeInfo(baseReference, base.put()), S_OK) << "IUnknown from stdole2";
    ASSERT_EQ(base->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(GuidText(attributes->guid), GuidText(IID_IUnknown));
    base->ReleaseTypeAttr(attributes);
}

TEST_F(TypeLibrary, EverySlotIsTheHeadersSlot) {
    const std::vector<SlotShape> header = HeaderBagSlots();
    for (size_t slot = 0; slot < header.size(); ++slot) {
        const SlotShape& expected = header[slot];
        SCOPED_TRACE("slot " + std::to_string(slot + 3) + ", " + expected.name + " in the header");
        // In table order, and found by name as a binding finds it.
        FunctionDescription inOrder(bag_.get(), UINT(slot));
        ASSERT_TRUE(inOrder);
        EXPECT_EQ(ShapeOf(bag_.get(), *inOrder).name, expected.name) << "function " << slot << " of the library";
        const int index = FunctionIndexByName(bag_.get(), Wide(expected.name).c_str());
        ASSERT_GE(index, 0) << expected.name << " not in the library";
        FunctionDescription function(bag_.get(), UINT(index));
        ASSERT_TRUE(function);
        const SlotShape described = ShapeOf(bag_.get(), *function);
        EXPECT_EQ(described.offset, expected.offset);
        EXPECT_EQ(described.signature, expected.signature);
        EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
        EXPECT_EQ(function->invkind, INVOKE_FUNC);
        for (SHORT parameter = 0; parameter < function->cParams; ++parameter) {
            EXPECT_EQ(function->lprgelemdescParam[parameter].paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT),
                      PARAMFLAG_FIN)
                << "parameter " << parameter << " is read, never written";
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
    EXPECT_EQ(ShapeOf(module.get(), *function).signature, expected.signature);
    EXPECT_EQ(function->funckind, FUNC_STATIC);
    ASSERT_EQ(function->cParams, 1);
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
    SysFreeString(dll);
    SysFreeString(entryName);

    HMODULE library = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(library, nullptr);
    void* resolved = nullptr;
    EXPECT_EQ(module->AddressOfMember(function->memid, INVOKE_FUNC, &resolved), S_OK);
    EXPECT_EQ(resolved, reinterpret_cast<void*>(GetProcAddress(library, "NewTermhoard")));
    FreeLibrary(library);
}

}  // namespace
