/* Reads from Termhoard.dll's headers what a Windows security scanner reads:
   the loader may put the image anywhere (a dynamic base, and the relocations
   that make it work), its data never runs (NX), a 64-bit image may lie
   anywhere in the 64-bit space (high-entropy VA); a 32-bit image either
   lists its exception handlers (a SafeSEH table) or says it has none, so
   that no handler an overwritten stack names is called in it; and Control
   Flow Guard is claimed only beside the table of call targets it needs. */
#include "Check.h"
#include "ImageFile.h"

#include <stddef.h>
#include <stdio.h>

#ifndef IMAGE_DLLCHARACTERISTICS_GUARD_CF
#define IMAGE_DLLCHARACTERISTICS_GUARD_CF 0x4000
#endif

#ifdef _WIN64
enum { k64Bit = 1 };
typedef IMAGE_OPTIONAL_HEADER64 OptionalHeader;
typedef IMAGE_LOAD_CONFIG_DIRECTORY64 LoadConfig;
#else
enum { k64Bit = 0 };
typedef IMAGE_OPTIONAL_HEADER32 OptionalHeader;
typedef IMAGE_LOAD_CONFIG_DIRECTORY32 LoadConfig;
#endif

/* A flag of DllCharacteristics and whether each architecture has it. */
typedef struct Flag {
    WORD bit;
    const char* name;
    int onX86, onX64;
} Flag;

static const Flag kFlags[] = {
    {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "dynamic base (ASLR)", 1, 1},
    {IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX compatible", 1, 1},
    {IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, "high-entropy VA", 0, 1},
};

static const LoadConfig* LoadConfigOf(const ImageFile* image) {
    DWORD size = 0;
    const LoadConfig* config = (const LoadConfig*)ImageDirectory(image, IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG, &size);
    return config != NULL && size >= sizeof(DWORD) && config->Size > 0 ? config : NULL;
}

static void CheckFlags(const ImageFile* image) {
    const OptionalHeader* optional = (const OptionalHeader*)(image->header + 1);
    const WORD flags = optional->DllCharacteristics;
    size_t i;
    printf("DllCharacteristics 0x%04X\n", flags);
    for (i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i) {
        const int wanted = k64Bit ? kFlags[i].onX64 : kFlags[i].onX86;
        CheckContext(kFlags[i].name);
        CHECK_EQ((flags & kFlags[i].bit) != 0, wanted);
        CheckContext(NULL);
    }
}

/* A 32-bit image lists its exception handlers or says it has none (x64
   unwinds by tables the system keeps, where neither means anything). */
static void CheckExceptionHandlers(const ImageFile* image) {
    const OptionalHeader* optional = (const OptionalHeader*)(image->header + 1);
    const LoadConfig* config = LoadConfigOf(image);
    const int none = (optional->DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH) != 0;
    const int listed = config != NULL && config->SEHandlerTable != 0;
    if (k64Bit) return;
    printf("SEH: %s\n", none ? "no handlers" : listed ? "a SafeSEH table" : "neither marked nor listed");
    CHECK(none || listed);
}

/* A dynamic base is worth only the relocations that let the loader move
   the image. */
static void CheckRelocations(const ImageFile* image) {
    DWORD size = 0;
    const void* relocations = ImageDirectory(image, IMAGE_DIRECTORY_ENTRY_BASERELOC, &size);
    CHECK(relocations != NULL && size > 0);
}

/* The load configuration's fields of Control Flow Guard, which follow its
   SafeSEH fields (the MinGW-w64 headers here stop before them): the check
   and dispatch pointers, then the table of call targets and its length. */
enum { kGuardCheck, kGuardDispatch, kGuardTable, kGuardCount, kGuardFields };

static const ULONG_PTR* GuardFieldsOf(const LoadConfig* config) {
    const size_t offset = offsetof(LoadConfig, SEHandlerCount) + sizeof config->SEHandlerCount;
    if (config == NULL || config->Size < offset + kGuardFields * sizeof(ULONG_PTR)) return NULL;
    return (const ULONG_PTR*)((const char*)config + offset);
}

/* Guarded calls need the table of their targets, in the load configuration. */
static void CheckControlFlowGuard(const ImageFile* image) {
    const OptionalHeader* optional = (const OptionalHeader*)(image->header + 1);
    const ULONG_PTR* guard = GuardFieldsOf(LoadConfigOf(image));
    const int claimed = (optional->DllCharacteristics & IMAGE_DLLCHARACTERISTICS_GUARD_CF) != 0;
    printf("Control Flow Guard %s\n", claimed ? "claimed" : "not claimed");
    if (claimed) CHECK(guard != NULL && guard[kGuardTable] != 0 && guard[kGuardCount] > 0);
}

static void CheckImage(const ImageFile* image) {
    CheckFlags(image);
    CheckExceptionHandlers(image);
    CheckRelocations(image);
    CheckControlFlowGuard(image);
}

int main(void) { return CheckLibraryImage(CheckImage); }
