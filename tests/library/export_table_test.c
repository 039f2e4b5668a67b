/* Reads Termhoard.dll's headers, export and import tables from the file: an
   image of this program's own architecture, one export, NewTermhoard at
   ordinal 1, and imports from Windows' own DLLs only. */
#include "Check.h"
#include "ImageFile.h"

#include <stdio.h>
#include <string.h>

/* DLLs every Windows installation has; anything else (a compiler's runtime
   DLL, say) would have to ship beside the library. */
static const char* const kSystemDlls[] = {"kernel32.dll", "msvcrt.dll", "oleaut32.dll", "user32.dll",
                                          "advapi32.dll", "ntdll.dll"};

/* The whole name must match, extension included, but case is ignored because import tables spell
   the same DLL in different ways: "KERNEL32.dll" matches "kernel32.dll", while "kernel32" alone
   returns 0. */
static int IsSystemDll(const char* name) {
    size_t i;
    for (i = 0; i < sizeof kSystemDlls / sizeof kSystemDlls[0]; ++i) {
        if (_stricmp(name, kSystemDlls[i]) == 0) return 1;
    }
    return 0;
}

/* The machine and header kind a process of this program's architecture loads. */
#ifdef _WIN64
enum { kMachine = IMAGE_FILE_MACHINE_AMD64, kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC };
#else
enum { kMachine = IMAGE_FILE_MACHINE_I386, kMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC };
#endif

static void CheckImageKind(const ImageFile* image) {
    printf("machine 0x%04X, optional header 0x%03X, characteristics 0x%04X\n", image->header->Machine, image->magic,
           image->header->Characteristics);
    CHECK_EQ(image->header->Machine, kMachine);
    CHECK_EQ(image->magic, kMagic);
    /* Characteristics is a set of flags, so the DLL bit is masked out and the others may vary
       between builds. */
    CHECK_EQ(image->header->Characteristics & IMAGE_FILE_DLL, IMAGE_FILE_DLL);
}

static void CheckExports(const ImageFile* image) {
    DWORD size = 0;
    const IMAGE_EXPORT_DIRECTORY* exports =
        (const IMAGE_EXPORT_DIRECTORY*)ImageDirectory(image, IMAGE_DIRECTORY_ENTRY_EXPORT, &size);
    /* Kept as an RVA because the entries of the function table are RVAs too, while exports is a
       pointer into the image as read. With a table at 0x5000 of size 0x80, an entry from 0x5000 to
       0x507F would be a forwarder string and 0x5080 would not. */
    DWORD exportsRva = image->directories[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress;
    const DWORD* names;
    const WORD* ordinals;
    const DWORD* functions;
    REQUIRE(exports != NULL);
    CHECK_STR(ImageString(image, exports->Name), "Termhoard.dll");
    CHECK_EQ(exports->Base, 1);
    CHECK_EQ(exports->NumberOfFunctions, 1);
    /* The code below reads element 0 of the name and ordinal tables, which exists only if there is
       at least one name. */
    REQUIRE(exports->NumberOfNames == 1);
    /* The name and ordinal tables run in parallel: names[i] belongs to ordinals[i], whose value is
       the index into the function table. */
    names = (const DWORD*)ImageAt(image, exports->AddressOfNames);
    ordinals = (const WORD*)ImageAt(image, exports->AddressOfNameOrdinals);
    functions = (const DWORD*)ImageAt(image, exports->AddressOfFunctions);
    REQUIRE(names != NULL && ordinals != NULL && functions != NULL);
    CHECK_STR(ImageString(image, names[0]), "NewTermhoard");
    /* The stored ordinal has no base added. Its being 0 is what lets the next check take
       functions[0] as the address of NewTermhoard. */
    CHECK_EQ(ordinals[0], 0); /* ordinal Base + 0 = 1 */
    /* Code, not a forwarder string inside the export table. */
    if (!CHECK(functions[0] != 0 && (functions[0] < exportsRva || functions[0] >= exportsRva + size))) {
        printf("export at RVA 0x%08lX, export table 0x%08lX to 0x%08lX\n", (unsigned long)functions[0],
               (unsigned long)exportsRva, (unsigned long)(exportsRva + size));
    }
}

/* The name is set as context before the check, so that a failure can be tied to its DLL, and
   cleared afterwards so that later checks don't carry it. */
static void CheckImportedDll(const char* name) {
    printf("imports %s\n", name);
    CheckContext(name);
    CHECK(IsSystemDll(name));
    CheckContext(NULL);
}

static void CheckImports(const ImageFile* image) {
    DWORD size = 0;
    const IMAGE_IMPORT_DESCRIPTOR* import =
        (const IMAGE_IMPORT_DESCRIPTOR*)ImageDirectory(image, IMAGE_DIRECTORY_ENTRY_IMPORT, &size);
    /* Delay-loaded DLLs are held to the same list, since a missing one would fail at its first use
       instead of at load. An image need not have this table, so NULL only skips the second loop. */
    const IMAGE_DELAYLOAD_DESCRIPTOR* delayed =
        (const IMAGE_DELAYLOAD_DESCRIPTOR*)ImageDirectory(image, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, &size);
    int count = 0;
    REQUIRE(import != NULL);
    /* The descriptor array carries no count: an entry whose Name is 0 ends it. The size fetched
       above is not used for the walk. */
    for (; import->Name != 0; ++import, ++count) CheckImportedDll(ImageString(image, import->Name));
    CHECK_GE(count, 1);
    for (; delayed != NULL && delayed->DllNameRVA != 0; ++delayed) CheckImportedDll(ImageString(image, delayed->DllNameRVA));
}

static void CheckImage(const ImageFile* image) {
    CheckImageKind(image);
    CheckExports(image);
    CheckImports(image);
}

int main(void) { return CheckLibraryImage(CheckImage); }
