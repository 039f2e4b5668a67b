/* BagHolder.dll: a client module that keeps a bag until the process ends and
   adds to it from its own detach handler, as a global destructor or a flush
   at exit would. Loaded before Termhoard.dll, it is detached after it. */
#ifndef TERMHOARD_RELIABILITY_BAG_HOLDER_H
#define TERMHOARD_RELIABILITY_BAG_HOLDER_H

#include "termhoard.h"

#define BAG_HOLDER_DLL_NAME "BagHolder.dll"

/* Exit codes of a process whose holder kept a bag until its end. */
enum {
    kHolderAddsAnswered = 0,   /* every add at exit got its index */
    kHolderAddsWrong = 1,      /* some did not (the checks say which) */
    kHolderNeverDetached = 3,  /* what main returns; the holder overrides it */
};

/* Takes over the caller's reference to bag, which holds the numbered words
   0 to held - 1; at process exit the holder adds words up to
   held + kAddsAtExit - 1, checks them and ends the process with its verdict. */
typedef void (*HoldUntilExitFunction)(iTermhoard* bag, int held);

enum { kAddsAtExit = 3000 };

#endif
