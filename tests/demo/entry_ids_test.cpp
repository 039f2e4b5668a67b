// The demo's entries carry ids of their own: an entry made inside the demo
// answers the demo's interface id and not the library's, so an entry of one
// module can never pass for one of the other.
#include "entry/EntryIds.h"
#include "entry/iBagEntry.h"
#include "support/TestSupport.h"

#include <cstdio>

namespace {

// The library's pair, as Termhoard.dll answers it.
constexpr GUID kLibraryEntryClass = {0x083FC426, 0x56DF, 0x40BF, {0xAE, 0x0A, 0xF3, 0xA1, 0x64, 0x9A, 0x67, 0xA0}};
constexpr GUID kLibraryEntryInterface = {0x54E902E6, 0xE327, 0x4E5E, {0x9F, 0x32, 0x74, 0x71, 0xEF, 0xB4, 0x74, 0x12}};

void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);

// The registry form of an id, so a failed check shows which one it got.
std::string Text(const GUID& id) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

TEST(DemoEntryIds, AreNotTheLibrarys) {
    EXPECT_NE(Text(CLSID_cBagEntry), Text(kLibraryEntryClass));
    EXPECT_NE(Text(IID_iBagEntry), Text(kLibraryEntryInterface));
}

TEST(DemoEntryIds, AnEntryAnswersTheDemosInterfaceIdAndNotTheLibrarys) {
    com::InterfacePtr<iBagEntry> entry;
    com::CreateByName(entry.put(), "cBagEntry", IID_iBagEntry);
    ASSERT_TRUE(entry) << "no entry for " << Text(IID_iBagEntry);
    void* out = kUntouched;
    EXPECT_EQ(entry->QueryInterface(kLibraryEntryInterface, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
