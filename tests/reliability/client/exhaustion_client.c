/* Fills one bag until this 32-bit process runs out of memory for it (for the
   next rung of its table, or for the copy of one more string), then checks
   that nothing stored was lost, that the bag still works after Clear, and
   that Release gives the memory back. */
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"
#include "NumberKey.h"
#include "ProcessMemory.h"

#include <stdio.h>

/* Address space set aside before filling and given back once the bag is
   full, so that the checks and messages afterwards find a little memory
   even when the last refusal was for a few bytes. */
enum { kReserveBytes = 16 * 1024 * 1024 };

/* Adds keys 0, 1, ... until Add answers -1; returns how many it stored, or
   0 when an index came back wrong. */
static uint32_t FillUntilRefused(iTermhoard* bag, NumberKey* key) {
    uint32_t n;
    for (n = 0;; ++n) {
        const int32_t index = bag->lpVtbl->Add(bag, NumberKeyOf(key, n));
        if (index == -1) return n;
        if (!CHECK_EQ(index, (int32_t)n)) return 0;
    }
}

/* Each of these returns held when every key answered right, else the
   first key that did not. */
static uint32_t RefillAfterClear(iTermhoard* bag, NumberKey* key, uint32_t held) {
    uint32_t n;
    for (n = 0; n < held; ++n) {
        if (bag->lpVtbl->Add(bag, NumberKeyOf(key, n)) != (int32_t)n) return n;
    }
    return held;
}

static uint32_t AllFound(iTermhoard* bag, NumberKey* key, uint32_t held) {
    uint32_t n;
    for (n = 0; n < held; ++n) {
        if (bag->lpVtbl->Find(bag, NumberKeyOf(key, n)) != (int32_t)n) return n;
    }
    return held;
}

/* Item hands out a new copy, so each call needs a little memory. */
static uint32_t AllReadBack(iTermhoard* bag, uint32_t held) {
    uint32_t n;
    for (n = 0; n < held; ++n) {
        const int32_t index = (int32_t)n;
        BSTR copy = bag->lpVtbl->Item(bag, &index);
        const int holds = HoldsNumberKey(copy, n);
        SysFreeString(copy);
        if (!holds) return n;
    }
    return held;
}

static void Exhaust(NewTermhoardFunction newTermhoard, NumberKey* key) {
    iTermhoard* bag = NULL;
    uint32_t held;
    double full;
    const size_t heapBefore = HeapBytesInUse();
    void* reserve = VirtualAlloc(NULL, kReserveBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    REQUIRE(reserve != NULL);
    newTermhoard(&bag);
    REQUIRE(bag != NULL);

    held = FillUntilRefused(bag, key);
    full = CommittedMebibytes();
    CHECK_EQ(bag->lpVtbl->Add(bag, NumberKeyOf(key, held)), -1);
    VirtualFree(reserve, 0, MEM_RELEASE);
    printf("held %lu strings; %.0f MiB committed when one more was refused\n", (unsigned long)held, full);
    CHECK_GE(held, 1000001);
    CHECK_EQ(bag->lpVtbl->Add(bag, NumberKeyOf(key, 0)), 0);
    CHECK_EQ(bag->lpVtbl->Count(bag), (int32_t)held);
    CHECK_EQ(AllFound(bag, key, held), held);
    CHECK_EQ(AllReadBack(bag, held), held);

    bag->lpVtbl->Clear(bag);
    CHECK_EQ(bag->lpVtbl->Count(bag), 0);
    CHECK_EQ(bag->lpVtbl->Find(bag, NumberKeyOf(key, 0)), -1);
    CHECK_EQ(RefillAfterClear(bag, key, held), held);
    CHECK_EQ(bag->lpVtbl->Count(bag), (int32_t)held);

    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    printf("heap bytes in use: %lu before the bag, %lu after its release\n", (unsigned long)heapBefore,
           (unsigned long)HeapBytesInUse());
    CHECK_HEAP_NEAR(HeapBytesInUse(), heapBefore);
}

int main(void) {
    LoadedLibrary library = LoadTermhoard();
    NumberKey key;
    printf("address space up to %.0f MiB\n", AddressSpaceMebibytes());
    if (!CHECK(library.newTermhoard != NULL) || !CHECK(MakeNumberKey(&key))) return CheckResult();
    Exhaust(library.newTermhoard, &key);
    FreeNumberKey(&key);
    UnloadTermhoard(&library);
    return CheckResult();
}
