/* The module of BagHolder.h. It does not import Termhoard.dll (that would
   make the loader initialise the library first and detach it last): it only
   calls the bag through its slots. */
#include "BagHolder.h"

#include "ByteStrings.h"
#include "Check.h"
#include "DetachWatch.h"

#include <stdio.h>

static iTermhoard* heldBag;
static int heldWords;

__declspec(dllexport) void HoldUntilExit(iTermhoard* bag, int held, HMODULE library) {
    heldBag = bag; /* the caller's reference is ours from now on */
    heldWords = held;
    CHECK(WatchDetach(library));
}

/* Returns the process's exit code. */
static int AddAtExit(void) {
    const int total = heldWords + kAddsAtExit;
    int verdict;
    /* The loader has just detached the library, and carries on even when
       that detach faulted. */
    CHECK_DETACH_ENDED();
    CHECK_EQ(AddNumberedWords(heldBag, total), total);
    CHECK_EQ(heldBag->lpVtbl->Count(heldBag), total);
    CHECK_EQ(NumberedWordsHeld(heldBag, total), total);
    CHECK_EQ(heldBag->lpVtbl->Release(heldBag), 0);
    heldBag = NULL;
    verdict = CheckResult() == 0 ? kHolderAddsAnswered : kHolderChecksFailed;
    fprintf(stderr, "after the library's detach, %d adds at process exit to a bag of %d words: %s\n", kAddsAtExit,
            heldWords, verdict == kHolderAddsAnswered ? "all answered with their index" : "checks failed");
    fflush(stderr);
    return verdict;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)module;
    if (reason != DLL_PROCESS_DETACH || heldBag == NULL) return TRUE;
    if (reserved == NULL) {
        /* Unloaded by FreeLibrary: the library may be gone, so no call. */
        heldBag = NULL;
        return TRUE;
    }
    /* The exit code main returned says the holder never ran; the verdict
       replaces it. */
    TerminateProcess(GetCurrentProcess(), (UINT)AddAtExit());
    return TRUE;
}
