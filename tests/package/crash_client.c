/* A client whose call faults inside the library, for a debugger to name
   where: FindBytes is handed bytes at an address nothing is mapped at. */
#include <stdio.h>

#include "termhoard.h"

int main(void) {
    iTermhoard* bag = NULL;
    iTermhoard2* bytes = NULL;
    NewTermhoard(&bag);
    if (bag == NULL || bag->lpVtbl->QueryInterface(bag, &IID_iTermhoard2, (void**)&bytes) != S_OK) return 1;
    printf("%d\n", (int)bytes->lpVtbl->FindBytes(bytes, (const void*)16, 12));
    return 0;
}
