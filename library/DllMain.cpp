// The loader's notifications: the ladder is empty when the library arrives and
// is freed when it goes. Nothing else runs under the loader lock.
#include "core/Primes.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
        case DLL_PROCESS_DETACH: ResetPrimes(); break;
        default: break;
    }
    return TRUE;
}
