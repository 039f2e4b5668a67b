/*
 * Loads the library by name and runs a client's checks between load and unload.
 */
#include "LoadedLibrary.h"

#include "Check.h"
#include "DetachWatch.h"
#include "LibraryFile.h"

LoadedLibrary LoadTermhoard(void) {
    LoadedLibrary library = {NULL, NULL};
    library.module = LoadLibraryA(TERMHOARD_DLL_NAME);
    if (library.module == NULL) return library;
    /* Through void (*)(void), the one cast from FARPROC that says "any
       function" without a warning. */
    library.newTermhoard =
        (NewTermhoardFunction)(void (*)(void))GetProcAddress(library.module, "NewTermhoard");
    return library;
}

void UnloadTermhoard(LoadedLibrary* library) {
    if (library->module != NULL) FreeLibrary(library->module);
    library->module = NULL;
    library->newTermhoard = NULL;
}

int TermhoardIsLoaded(void) { return GetModuleHandleA(TERMHOARD_DLL_NAME) != NULL; }

void WithTermhoardLoaded(void (*use)(NewTermhoardFunction newTermhoard)) {
    LoadedLibrary library = LoadTermhoard();
    REQUIRE(library.newTermhoard != NULL);
    /* Must precede the unload, because the watch works by replacing the entry point that the
       loader calls on detach. */
    REQUIRE(WatchDetach(library.module));
    use(library.newTermhoard);
    UnloadTermhoard(&library);
    /* FreeLibrary only lowers the module's load count, so this also fails when something else
       still holds the library. */
    CHECK_EQ(TermhoardIsLoaded(), 0);
    CHECK_DETACH_ENDED();
}
