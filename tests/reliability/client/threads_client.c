/* Threads of one client sharing Termhoard.dll: counts changed from several
   threads at once through every slot that changes them, and first bags made
   by racing threads right after a fresh load. Afterwards each bag's count is
   exactly what its references say and the heap is back where it was. */
#include "ByteStrings.h"
#include "Check.h"
#include "HeapUsage.h"
#include "LoadedLibrary.h"
#include "ReferenceCount.h"

enum {
    kThreads = 4,
    kRoundsPerThread = 300000,
    kSharedWords = 100,
    kLoads = 20,
    kWordsPerRacingBag = 400, /* past three growths */
};

/* Threads start together, so that their calls overlap. */
typedef struct Start {
    HANDLE go;
} Start;

typedef struct SharedBag {
    Start* start;
    iTermhoard* bag; /* one reference of this thread's, ended when it is done */
} SharedBag;

/* Every slot that changes the count, each in pairs, over and over. Returns 1
   when every call answered as it should. */
static DWORD WINAPI ChangeCounts(void* parameter) {
    SharedBag* shared = (SharedBag*)parameter;
    iTermhoard* bag = shared->bag;
    IClassFactory* factory = NULL;
    int round, right = 1;
    WaitForSingleObject(shared->start->go, INFINITE);
    right = bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory) == S_OK;
    for (round = 0; round < kRoundsPerThread && right; ++round) {
        IUnknown* unknown = NULL;
        /* This thread holds two references, so no answer may drop below 2. */
        right = bag->lpVtbl->AddRef(bag) >= 3 && bag->lpVtbl->Release(bag) >= 2 &&
                bag->lpVtbl->QueryInterface(bag, &IID_IUnknown, (void**)&unknown) == S_OK &&
                unknown->lpVtbl->Release(unknown) >= 2 && factory->lpVtbl->LockServer(factory, TRUE) == S_OK &&
                factory->lpVtbl->LockServer(factory, FALSE) == S_OK;
    }
    if (factory != NULL) factory->lpVtbl->Release(factory);
    bag->lpVtbl->Release(bag);
    return (DWORD)right;
}

/* Starts one thread per parameter, lets them go at once, and checks that
   each returned 1. */
static void RunTogether(LPTHREAD_START_ROUTINE work, void* parameters, size_t size, Start* start) {
    HANDLE threads[kThreads];
    int i, started = 0;
    start->go = CreateEventA(NULL, TRUE, FALSE, NULL);
    REQUIRE(start->go != NULL);
    for (i = 0; i < kThreads; ++i) {
        threads[i] = CreateThread(NULL, 0, work, (char*)parameters + i * size, 0, NULL);
        if (CHECK_PTR_NE(threads[i], NULL)) ++started;
    }
    SetEvent(start->go);
    for (i = 0; i < started; ++i) {
        DWORD result = 0;
        CHECK_EQ(WaitForSingleObject(threads[i], 60000), WAIT_OBJECT_0);
        GetExitCodeThread(threads[i], &result);
        CheckContext(work == ChangeCounts ? "counts changed by many threads" : "racing first bags");
        CHECK_EQ(result, 1);
        CheckContext(NULL);
        CloseHandle(threads[i]);
    }
    CloseHandle(start->go);
}

static void CheckCountsUnderThreads(NewTermhoardFunction newTermhoard) {
    SharedBag shared[kThreads];
    Start start;
    iTermhoard* bag = NULL;
    size_t before = HeapBytesInUse();
    int i;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(AddNumberedWords(bag, kSharedWords), kSharedWords);
    for (i = 0; i < kThreads; ++i) {
        bag->lpVtbl->AddRef(bag); /* handed to thread i, which ends it */
        shared[i].start = &start;
        shared[i].bag = bag;
    }
    RunTogether(ChangeCounts, shared, sizeof shared[0], &start);
    CHECK_EQ(CountOf(bag), 1);
    CHECK_EQ(NumberedWordsHeld(bag, kSharedWords), kSharedWords);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), before);
}

typedef struct RacingBag {
    Start* start;
    NewTermhoardFunction newTermhoard;
} RacingBag;

/* A first bag of the process, grown past three rungs of the ladder. */
static DWORD WINAPI MakeAndFillABag(void* parameter) {
    RacingBag* racing = (RacingBag*)parameter;
    iTermhoard* bag = NULL;
    int right;
    WaitForSingleObject(racing->start->go, INFINITE);
    racing->newTermhoard(&bag);
    if (bag == NULL) return 0;
    right = AddNumberedWords(bag, kWordsPerRacingBag) == kWordsPerRacingBag &&
            NumberedWordsHeld(bag, kWordsPerRacingBag) == kWordsPerRacingBag;
    return (DWORD)(bag->lpVtbl->Release(bag) == 0 && right);
}

static void RaceFirstBags(NewTermhoardFunction newTermhoard) {
    RacingBag racing[kThreads];
    Start start;
    int i;
    for (i = 0; i < kThreads; ++i) {
        racing[i].start = &start;
        racing[i].newTermhoard = newTermhoard;
    }
    RunTogether(MakeAndFillABag, racing, sizeof racing[0], &start);
}

static void CheckRacingFirstBags(void) {
    size_t before;
    int load;
    WithTermhoardLoaded(RaceFirstBags); /* the loader's and the threads' first-time costs */
    before = HeapBytesInUse();
    for (load = 0; load < kLoads; ++load) WithTermhoardLoaded(RaceFirstBags);
    CHECK_HEAP_NEAR(HeapBytesInUse(), before);
}

int main(void) {
    LoadedLibrary library = LoadTermhoard();
    if (CHECK(library.newTermhoard != NULL)) CheckCountsUnderThreads(library.newTermhoard);
    UnloadTermhoard(&library);
    CheckRacingFirstBags();
    return CheckResult();
}
