/* A bag used at process exit by a module that the library is detached
   before: the process must end with every add answered with its index.
   The verdict is the exit code that BagHolder.dll's detach handler sets. */
#include "BagHolder.h"
#include "ByteStrings.h"
#include "Check.h"
#include "LoadedLibrary.h"

/* Just under the first table size, so the adds at exit climb the ladder. */
enum { kHeldWords = 50 };

int main(void) {
    HMODULE holder = LoadLibraryA(BAG_HOLDER_DLL_NAME); /* first in, so last out */
    HoldUntilExitFunction holdUntilExit;
    LoadedLibrary library;
    iTermhoard* bag = NULL;
    if (!CHECK_PTR_NE(holder, NULL)) return CheckResult();
    holdUntilExit = (HoldUntilExitFunction)(void (*)(void))GetProcAddress(holder, "HoldUntilExit");
    library = LoadTermhoard();
    if (!CHECK(holdUntilExit != NULL) || !CHECK(library.newTermhoard != NULL)) return CheckResult();
    library.newTermhoard(&bag);
    if (!CHECK_PTR_NE(bag, NULL)) return CheckResult();
    CHECK_EQ(AddNumberedWords(bag, kHeldWords), kHeldWords);
    holdUntilExit(bag, kHeldWords, library.module); /* the holder's reference from now on */
    /* Neither module is freed: both stay until the process ends. */
    return CheckResult() != 0 ? CheckResult() : kHolderNeverDetached;
}
