/* Many rounds of load, make bags, fill, clear, refill, release, unload in one
   process, the tables growing to different rungs from round to round: the
   process's heap use and committed memory stay where the first round left
   them. */
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"
#include "NumberKey.h"
#include "ProcessMemory.h"

#include <stdio.h>

enum { kRounds = 2000, kBagsPerRound = 3, kReportEvery = 500 };

static NumberKey key;
static int currentRound;

static iTermhoard* BagFromFactoryOf(iTermhoard* bag) {
    IClassFactory* factory = NULL;
    iTermhoard* made = NULL;
    if (!CHECK(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory) == S_OK)) return NULL;
    CHECK(factory->lpVtbl->CreateInstance(factory, NULL, &IID_iTermhoard, (void**)&made) == S_OK);
    factory->lpVtbl->Release(factory);
    return made;
}

/* Keys from .. from + count - 1 at indices 0 .. count - 1. */
static int Fill(iTermhoard* bag, uint32_t from, uint32_t count) {
    const int32_t last = (int32_t)count - 1;
    BSTR copy;
    int holds;
    uint32_t n;
    for (n = 0; n < count; ++n) {
        if (bag->lpVtbl->Add(bag, NumberKeyOf(&key, from + n)) != (int32_t)n) return 0;
    }
    copy = bag->lpVtbl->Item(bag, &last);
    holds = HoldsNumberKey(copy, from + count - 1);
    SysFreeString(copy);
    return holds && bag->lpVtbl->Count(bag) == (int32_t)count && bag->lpVtbl->Find(bag, NumberKeyOf(&key, from)) == 0;
}

static void Round(NewTermhoardFunction newTermhoard) {
    iTermhoard* bags[kBagsPerRound] = {NULL, NULL, NULL};
    int b;
    newTermhoard(&bags[0]);
    REQUIRE(bags[0] != NULL);
    bags[1] = BagFromFactoryOf(bags[0]);
    newTermhoard(&bags[2]);
    for (b = 0; b < kBagsPerRound; ++b) {
        REQUIRE(bags[b] != NULL);
        CHECK(Fill(bags[b], (uint32_t)b << 20, 200u * (uint32_t)((currentRound + b) % 11 + 1)));
    }
    bags[1]->lpVtbl->Clear(bags[1]);
    CHECK(Fill(bags[1], 7u << 20, 300));
    for (b = 0; b < kBagsPerRound; ++b) CHECK(bags[b]->lpVtbl->Release(bags[b]) == 0);
}

int main(void) {
    size_t heapSettled, heapEnd;
    double committedSettled, committedEnd;
    /* The first line also sets up the output's buffer before anything is measured. */
    printf("%d rounds of load, fill, release, unload\n", kRounds);
    if (!CHECK(MakeNumberKey(&key))) return CheckResult();
    WithTermhoardLoaded(Round);
    heapSettled = HeapBytesInUse();
    committedSettled = CommittedMebibytes();
    for (currentRound = 1; currentRound < kRounds; ++currentRound) {
        WithTermhoardLoaded(Round);
        if (currentRound % kReportEvery == 0) printf("after round %d: %lu heap bytes in use\n", currentRound, (unsigned long)HeapBytesInUse());
    }
    heapEnd = HeapBytesInUse();
    committedEnd = CommittedMebibytes();
    printf("%d rounds: heap bytes in use %lu after the first, %lu after the last; committed %.2f MiB, then %.2f MiB\n",
           kRounds, (unsigned long)heapSettled, (unsigned long)heapEnd, committedSettled, committedEnd);
    CHECK(HeapUseNear(heapEnd, heapSettled));
    /* Below one leaked page per eight rounds. */
    CHECK(committedEnd <= committedSettled + kRounds / 8 * 4096 / (1024.0 * 1024.0));
    FreeNumberKey(&key);
    return CheckResult();
}
