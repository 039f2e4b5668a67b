/* Many rounds of load, make bags, fill them, release them, unload, in one
   process: the process's heap use must come back to where it was. */
#include "ByteStrings.h"
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"

#include <stdio.h>

enum {
    kWarmUpCycles = 3,
    kCycles = 200,
    kBagsPerCycle = 3,
    kWordsPerBag = 120,
    /* Less than one 8-byte block lost per cycle. */
    kAllowedGrowth = kCycles * 8 - 1
};

static void FillAndReleaseBags(NewTermhoardFunction newTermhoard) {
    int i;
    for (i = 0; i < kBagsPerCycle; ++i) {
        iTermhoard* bag = NULL;
        newTermhoard(&bag);
        REQUIRE(bag != NULL);
        CHECK(AddNumberedWords(bag, kWordsPerBag));
        CHECK(bag->lpVtbl->Release(bag) == 0);
    }
}

int main(void) {
    size_t before, after;
    int i;
    for (i = 0; i < kWarmUpCycles; ++i) WithTermhoardLoaded(FillAndReleaseBags);
    before = HeapBytesInUse();
    for (i = 0; i < kCycles; ++i) WithTermhoardLoaded(FillAndReleaseBags);
    after = HeapBytesInUse();
    printf("heap bytes in use: %lu before, %lu after %d cycles\n", (unsigned long)before, (unsigned long)after,
           kCycles);
    CHECK(after <= before + kAllowedGrowth);
    return CheckResult();
}
