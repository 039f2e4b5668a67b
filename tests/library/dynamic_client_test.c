/* A client that loads the library with LoadLibrary, finds the export with
   GetProcAddress, and loads and unloads it again as it pleases. */
#include "BagClientChecks.h"
#include "ByteStrings.h"
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"

static void CheckOnlyTheExportIsThere(HMODULE module) {
    static const char* const absent[] = {"_NewTermhoard@4", "NewTermhoard@4", "DllGetClassObject",
                                         "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"};
    size_t i;
    CHECK_EQ((INT_PTR)GetProcAddress(module, MAKEINTRESOURCEA(1)), (INT_PTR)GetProcAddress(module, "NewTermhoard"));
    CHECK_EQ((INT_PTR)GetProcAddress(module, MAKEINTRESOURCEA(2)), 0);
    for (i = 0; i < sizeof absent / sizeof absent[0]; ++i) {
        CheckContext(absent[i]);
        CHECK_EQ((INT_PTR)GetProcAddress(module, absent[i]), 0);
    }
    CheckContext(NULL);
}

/* A bag that grows past its first table size needs the ladder of sizes. */
static void CheckGrowingBag(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(AddNumberedWords(bag, 300), 300);
    CHECK_EQ(NumberedWordsHeld(bag, 300), 300);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

static void CheckLoadAndUnloadWithoutACall(void) {
    LoadedLibrary library;
    size_t before;
    library = LoadTermhoard(); /* the loader's own first-time costs */
    UnloadTermhoard(&library);
    before = HeapBytesInUse();
    library = LoadTermhoard();
    CHECK(library.newTermhoard != NULL);
    CHECK_EQ(TermhoardIsLoaded(), 1);
    UnloadTermhoard(&library);
    CHECK_EQ(TermhoardIsLoaded(), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), before);
}

static void CheckTwoGrowingBags(NewTermhoardFunction newTermhoard) {
    CheckGrowingBag(newTermhoard);
    CheckGrowingBag(newTermhoard);
}

/* The process-wide ladder is freed at unload and filled again by the first
   bag after the next load. */
static void CheckReloadStartsAfresh(void) {
    WithTermhoardLoaded(CheckGrowingBag);
    WithTermhoardLoaded(CheckTwoGrowingBags);
}

static DWORD WINAPI UseABag(void* parameter) {
    CheckGrowingBag(((const LoadedLibrary*)parameter)->newTermhoard);
    return 0;
}

/* Thread notifications reach the library; a thread on which COM was never
   initialised may make and use a bag. */
static void CheckOtherThread(LoadedLibrary* library) {
    HANDLE thread = CreateThread(NULL, 0, UseABag, library, 0, NULL);
    REQUIRE(thread != NULL);
    CHECK_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
}

int main(void) {
    LoadedLibrary library;
    CHECK_EQ(TermhoardIsLoaded(), 0);
    CheckLoadAndUnloadWithoutACall();
    CheckReloadStartsAfresh();

    library = LoadTermhoard();
    CHECK_PTR_NE(library.module, NULL);
    CHECK(library.newTermhoard != NULL);
    if (library.newTermhoard != NULL) {
        CheckOnlyTheExportIsThere(library.module);
        RunBagClientChecks(library.newTermhoard);
        CheckOtherThread(&library);
    }
    UnloadTermhoard(&library);
    return CheckResult();
}
