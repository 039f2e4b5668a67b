/*
 * Reads the count through a balanced AddRef and Release, leaving it unchanged.
 */
#include "ReferenceCount.h"

ULONG CountOf(iTermhoard* bag) {
    bag->lpVtbl->AddRef(bag);
    return bag->lpVtbl->Release(bag);
}
