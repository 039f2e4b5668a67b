/* Many rounds of load, make bags, fill, clear, refill, release, unload in one
   process, the tables growing to different rungs from round to round: the
   process's heap use and committed memory stay where the first round left
   them. The one argument is the number of rounds: a few hundred as a test of
   the load cycle, thousands as a soak. */
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"
#include "NumberKey.h"
#include "ProcessMemory.h"

#include <stdio.h>
#include <stdlib.h>

enum { kBagsPerRound = 3, kReportEvery = 500 };

static NumberKey key;
static int currentRound;

static iTermhoard* BagFromFactoryOf(iTermhoard* bag) {
    IClassFactory* factory = NULL;
    iTermhoard* made = NULL;
    if (!CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory), S_OK)) return NULL;
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_iTermhoard, (void**)&made), S_OK);
    factory->lpVtbl->Release(factory);
    return made;
}

/* Keys from .. from + count - 1 at indices 0 .. count - 1: count when all
   of them got their index, read back right, else the first that did not. */
static uint32_t Fill(iTermhoard* bag, uint32_t from, uint32_t count) {
    const int32_t last = (int32_t)count - 1;
    BSTR copy;
    int holds;
    uint32_t n;
    for (n = 0; n < count; ++n) {
        if (bag->lpVtbl->Add(bag, NumberKeyOf(&key, from + n)) != (int32_t)n) return n;
    }
    if (bag->lpVtbl->Find(bag, NumberKeyOf(&key, from)) != 0) return 0;
    copy = bag->lpVtbl->Item(bag, &last);
    holds = HoldsNumberKey(copy, from + count - 1);
    SysFreeString(copy);
    return holds ? count : count - 1;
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
        const uint32_t count = 200u * (uint32_t)((currentRound + b) % 11 + 1);
        CHECK_EQ(Fill(bags[b], (uint32_t)b << 20, count), count);
        CHECK_EQ(bags[b]->lpVtbl->Count(bags[b]), (int32_t)count);
    }
    bags[1]->lpVtbl->Clear(bags[1]);
    CHECK_EQ(Fill(bags[1], 7u << 20, 300), 300);
    for (b = 0; b < kBagsPerRound; ++b) CHECK_EQ(bags[b]->lpVtbl->Release(bags[b]), 0);
}

int main(int argc, char** argv) {
    const int rounds = argc == 2 ? atoi(argv[1]) : 0;
    size_t heapSettled, heapEnd;
    double committedSettled, committedEnd;
    if (!CHECK_GE(rounds, 2)) return CheckResult();
    /* The first line also sets up the output's buffer before anything is measured. */
    printf("%d rounds of load, fill, release, unload\n", rounds);
    if (!CHECK(MakeNumberKey(&key))) return CheckResult();
    WithTermhoardLoaded(Round);
    heapSettled = HeapBytesInUse();
    committedSettled = CommittedMebibytes();
    for (currentRound = 1; currentRound < rounds; ++currentRound) {
        WithTermhoardLoaded(Round);
        if (currentRound % kReportEvery == 0) printf("after round %d: %lu heap bytes in use\n", currentRound, (unsigned long)HeapBytesInUse());
    }
    heapEnd = HeapBytesInUse();
    committedEnd = CommittedMebibytes();
    printf("%d rounds: heap bytes in use %lu after the first, %lu after the last; committed %.2f MiB, then %.2f MiB\n",
           rounds, (unsigned long)heapSettled, (unsigned long)heapEnd, committedSettled, committedEnd);
    CHECK_HEAP_NEAR(heapEnd, heapSettled);
    /* Below one leaked page per eight rounds, in KiB. */
    CHECK_LE(committedEnd * 1024, committedSettled * 1024 + rounds / 8 * 4);
    FreeNumberKey(&key);
    return CheckResult();
}
