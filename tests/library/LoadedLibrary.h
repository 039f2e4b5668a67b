/* Termhoard.dll loaded at run time, as a client that does not link it. */
#ifndef TERMHOARD_TESTS_LOADED_LIBRARY_H
#define TERMHOARD_TESTS_LOADED_LIBRARY_H

#include "termhoard.h"

typedef struct LoadedLibrary {
    HMODULE module;
    NewTermhoardFunction newTermhoard;
} LoadedLibrary;

/* Loads the library and looks up its export; both members NULL on failure. */
LoadedLibrary LoadTermhoard(void);
void UnloadTermhoard(LoadedLibrary* library);
/* Whether the library is in the process at all. */
int TermhoardIsLoaded(void);
/* Loads the library, hands its export to use, unloads it, and checks that
   it has left the process and that its detach ran to its end. */
void WithTermhoardLoaded(void (*use)(NewTermhoardFunction newTermhoard));

#endif
