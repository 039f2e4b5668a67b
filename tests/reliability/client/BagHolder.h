/* BagHolder.dll: a client module that keeps a bag until the process ends and
   adds to it from its own detach handler, as a global destructor or a flush
   at exit would. Loaded before Termhoard.dll, it is detached after it. */
#ifndef TERMHOARD_RELIABILITY_BAG_HOLDER_H
#define TERMHOARD_RELIABILITY_BAG_HOLDER_H

#include "termhoard.h"

#define BAG_HOLDER_DLL_NAME "BagHolder.dll"

/* Exit codes of a process whose holder kept a bag until its end. */
enum {
    kHolderAddsAnswered = 0,   /* the library's detach ended and every add at exit got its index */
    kHolderChecksFailed = 1,   /* not so (the checks say what failed) */
    kHolderNeverDetached = 3,  /* what main returns; the holder overrides it */
};

/* Takes over the caller's reference to bag, which holds the numbered words
   0 to held - 1, and watches the detach of library, the module it came
   from; at process exit the holder checks that this detach ran to its end,
   adds words up to held + kAddsAtExit - 1, checks them and ends the process
   with its verdict. */
typedef void (*HoldUntilExitFunction)(iTermhoard* bag, int held, HMODULE library);

enum { kAddsAtExit = 3000 };

#endif
