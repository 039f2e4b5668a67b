#include "DetachWatch.h"

#include "Check.h"

#include <string.h>
#include <winternl.h>

typedef enum DetachState {
    kDetachNotCalled, /* the loader has not detached the DLL */
    kDetachUnfinished, /* its entry point was called to detach and never returned */
    kDetachEnded,      /* it returned */
} DetachState;

typedef BOOL(WINAPI* EntryPoint)(HINSTANCE module, DWORD reason, LPVOID reserved);

static EntryPoint watchedEntry;
static volatile DetachState state;

/* Called by the loader in place of the DLL's entry point. */
static BOOL WINAPI WatchingEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
    BOOL result;
    if (reason == DLL_PROCESS_DETACH) state = kDetachUnfinished;
    result = watchedEntry(module, reason, reserved);
    if (reason == DLL_PROCESS_DETACH) state = kDetachEnded;
    return result;
}

static LDR_DATA_TABLE_ENTRY* LoaderEntryOf(HMODULE module) {
    PROCESS_BASIC_INFORMATION process;
    LIST_ENTRY* modules;
    LIST_ENTRY* link;
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof process, NULL) != 0)
        return NULL;
    modules = &process.PebBaseAddress->Ldr->InMemoryOrderModuleList;
    for (link = modules->Flink; link != modules; link = link->Flink) {
        LDR_DATA_TABLE_ENTRY* entry = CONTAINING_RECORD(link, LDR_DATA_TABLE_ENTRY, InMemoryOrderLinks);
        if (entry->DllBase == (PVOID)module) return entry;
    }
    return NULL;
}

int WatchDetach(HMODULE module) {
    static const EntryPoint watching = WatchingEntry;
    LDR_DATA_TABLE_ENTRY* entry = LoaderEntryOf(module);
    PVOID* entryPoint;
    if (entry == NULL) return 0;
    /* The loader calls a DLL through the entry point it keeps in the module's
       entry (the first of Reserved3 in the header's public part of it), not
       through the image's header, so the watch takes that one's place. The
       copies go byte by byte: C converts no object pointer to a function's. */
    entryPoint = &entry->Reserved3[0];
    if (*entryPoint == NULL) return 0;
    memcpy(&watchedEntry, entryPoint, sizeof watchedEntry);
    memcpy(entryPoint, &watching, sizeof watching);
    state = kDetachNotCalled;
    return 1;
}

int CheckDetachEnded(const char* file, int line) {
    static const char* const names[] = {"never called", "called and never returned", "ran to its end"};
    const DetachState detach = state;
    if (detach == kDetachEnded) return 1;
    CheckFailedWith(file, line, "the watched DLL's detach ran to its end", names[detach]);
    return 0;
}
