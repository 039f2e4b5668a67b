// The loader's notifications: the ladder is empty when the library arrives and
// is freed when FreeLibrary takes it away. Nothing else runs under the loader
// lock.
#include "core/Primes.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: ResetPrimes(); break;
        case DLL_PROCESS_DETACH:
            // A non-null reserved means the process is ending: modules loaded
            // before this one are detached after it and may still add to the
            // bags they hold, so the ladder stays. Only FreeLibrary (reserved
            // null) ends its life; no bag of ours can be called after that.
            if (reserved == nullptr) ResetPrimes();
            break;
        default: break;
    }
    return TRUE;
}
