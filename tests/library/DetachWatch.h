/* Whether a DLL's detach handler ran to its end. The loader catches a fault
   in a detach handler and carries on as if it had returned (under Wine the
   process still ends with 0), so the only trace of such a crash is a
   handler that never came back. The watch sits between the loader and the
   DLL's entry point and notes whether the entry point returned from its
   DLL_PROCESS_DETACH. Its state lives in the module that links this file,
   which must stay loaded until the watched DLL is detached. */
#ifndef TERMHOARD_TESTS_DETACH_WATCH_H
#define TERMHOARD_TESTS_DETACH_WATCH_H

#include <windows.h>

/* Watches the detach of module, a DLL loaded and attached; one at a time.
   Returns 0 when the loader has no entry for it. */
int WatchDetach(HMODULE module);
/* A check that the watched detach ran to its end, which says how far it got
   when it did not. */
int CheckDetachEnded(const char* file, int line);
#define CHECK_DETACH_ENDED() CheckDetachEnded(__FILE__, __LINE__)

#endif
