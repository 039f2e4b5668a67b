/* A client that links the import library and calls the export by name, as a
   C program that includes termhoard.h does. */
#include "BagClientChecks.h"
#include "Check.h"
#include "termhoard.h"

static void CheckDirectCall(void) {
    iTermhoard* bag = NULL;
    NewTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(bag->lpVtbl->Count(bag), 0);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

int main(void) {
    CheckDirectCall();
    RunBagClientChecks(NewTermhoard);
    return CheckResult();
}
