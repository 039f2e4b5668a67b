/*
 * Checks the slots that take many strings in one call, AddMany and FindMany, against the slots
 * that take one. A batch is a single run of bytes with no separators plus an array of lengths, so
 * each string starts where the one before it ends. Both slots answer the number of strings, or -1
 * for a caller's error, and write one index for each string. NewBatchBag supplies the bags for the
 * checks that need no other face, each with a single reference.
 */
#include "BatchClientChecks.h"

#include "ByteStrings.h"
#include "Check.h"
#include "HeapUsage.h"
#include "ReferenceCount.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Presets index slots with a value far beyond any index in these small bags, and different from
   -1, which is a real answer. */
enum { kUntouchedIndex = 0x5A5A5A5A };

/* The result carries a reference of its own, which the caller has to release. */
static iTermhoard3* BatchFaceOf(iTermhoard* bag) {
    iTermhoard3* batch = NULL;
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_iTermhoard3, (void**)&batch), S_OK);
    return batch;
}

/* Answers a bag with exactly one reference: the query raises the count to 2 and the Release drops
   the first. Callers can thus expect 0 from their only Release. */
static iTermhoard3* NewBatchBag(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    iTermhoard3* batch;
    newTermhoard(&bag);
    if (bag == NULL) return NULL;
    batch = BatchFaceOf(bag);
    bag->lpVtbl->Release(bag); /* the bag lives on through its batch face */
    return batch;
}

/* Every id answers one pointer, through each of the bag's three pointers,
   and the factory makes bags for the batch id. */
static void CheckBatchFaceIdentity(NewTermhoardFunction newTermhoard) {
    static const GUID* const faces[] = {&IID_iTermhoard, &IID_iTermhoard2, &IID_iTermhoard3};
    iTermhoard* bag = NULL;
    /* Three different interface types are called as IUnknown. This works because every COM slot
       table begins with QueryInterface, AddRef and Release. */
    IUnknown* askers[3] = {NULL, NULL, NULL};
    iTermhoard3* made = NULL;
    IClassFactory* factory;
    size_t asker, face;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    askers[0] = (IUnknown*)bag;
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&askers[1]), S_OK);
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IUnknown, (void**)&askers[2]), S_OK);
    REQUIRE(askers[1] != NULL && askers[2] != NULL);
    for (asker = 0; asker < 3; ++asker) {
        for (face = 0; face < 3; ++face) {
            void* out = NULL;
            CHECK_HR(askers[asker]->lpVtbl->QueryInterface(askers[asker], faces[face], &out), S_OK);
            CHECK_PTR(out, bag);
            /* Given back at once, so the nine queries leave the count at 3: creation, the factory
               and IUnknown. */
            if (out != NULL) ((IUnknown*)out)->lpVtbl->Release((IUnknown*)out);
        }
    }
    CHECK_EQ(CountOf(bag), 3);
    factory = (IClassFactory*)askers[1];
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_iTermhoard3, (void**)&made), S_OK);
    REQUIRE(made != NULL);
    CHECK_EQ(made->lpVtbl->AddBytes(made, "x", 1), 0);
    /* The string went into the bag that the factory made, not into the bag that acts as the
       factory. */
    CHECK_EQ(bag->lpVtbl->Count(bag), 0);
    CHECK_EQ(made->lpVtbl->Release(made), 0);
    askers[2]->lpVtbl->Release(askers[2]);
    factory->lpVtbl->Release(factory);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* A batch laid out as the slots take it. */
typedef struct {
    /* Strings lie end to end without terminators. used is the sum of the first count lengths, and
       so the offset where the next string goes. */
    char bytes[4096];
    int32_t lengths[64];
    int32_t count;
    size_t used;
} Batch;

/* Callers must stay within 4096 bytes and 64 strings. FillMixedBatch uses 2024 bytes in 10
   strings: 24 for the short ones and 2000 for the long one. */
static void Append(Batch* batch, const void* bytes, size_t length) {
    memcpy(batch->bytes + batch->used, bytes, length);
    batch->used += length;
    batch->lengths[batch->count++] = (int32_t)length;
}

/* Strings repeated within the batch, present before it, empty, with zero
   bytes inside and above 127, and one longer than the rest together. */
static void FillMixedBatch(Batch* batch) {
    char longer[2000];
    /* The batch is a static in the caller, so both fields must be reset or a second run would
       append to the first. */
    batch->count = 0;
    batch->used = 0;
    memset(longer, 0xE9, sizeof longer);
    Append(batch, "word1", 5);
    Append(batch, "red", 3);
    Append(batch, "", 0);
    Append(batch, "a\0b", 3);
    Append(batch, "red", 3);
    Append(batch, "\x80\xff", 2);
    Append(batch, longer, sizeof longer);
    Append(batch, "", 0);
    Append(batch, "a\0b", 3);
    Append(batch, "word0", 5);
}

/* Each string of the batch on its own through the bytes face. */
static void AnswerEach(iTermhoard3* bag, const Batch* batch, int adding, int32_t* answers) {
    const char* next = batch->bytes;
    int32_t i;
    for (i = 0; i < batch->count; ++i) {
        answers[i] = adding ? bag->lpVtbl->AddBytes(bag, next, batch->lengths[i])
                            : bag->lpVtbl->FindBytes(bag, next, batch->lengths[i]);
        next += batch->lengths[i];
    }
}

static void CheckSameAnswers(const int32_t* actual, const int32_t* expected, int32_t count) {
    int32_t i;
    char row[32];
    for (i = 0; i < count; ++i) {
        sprintf(row, "string %d", (int)i);
        CheckContext(row);
        CHECK_EQ(actual[i], expected[i]);
    }
    CheckContext(NULL);
}

/* Two bags in one state, one fed the batch and one single calls: the same
   answers, the same strings at the same indices. */
static void CheckBatchesAnswerAsSingleCalls(NewTermhoardFunction newTermhoard) {
    /* Static to keep more than 4 KB off the stack. */
    static Batch batch;
    int32_t batched[64], single[64];
    iTermhoard3* left = NewBatchBag(newTermhoard);
    iTermhoard3* right = NewBatchBag(newTermhoard);
    int32_t i;
    REQUIRE(left != NULL && right != NULL);
    FillMixedBatch(&batch);
    /* Both bags start with word0 at 0 and word1 at 1, so the batch meets strings that are already
       held. */
    CHECK_EQ(AddNumberedWords((iTermhoard*)left, 2), 2);
    CHECK_EQ(AddNumberedWords((iTermhoard*)right, 2), 2);

    /* Before anything is added: only word1 and word0 are found, as 1 and 0, and the other eight
       answers are -1. */
    CHECK_EQ(left->lpVtbl->FindMany(left, batch.bytes, batch.lengths, batch.count, batched), batch.count);
    AnswerEach(left, &batch, 0, single);
    CheckSameAnswers(batched, single, batch.count);

    /* The ten answers should be 1, 2, 3, 4, 2, 5, 6, 3, 4, 0, which leaves each bag with 7
       strings. */
    CHECK_EQ(left->lpVtbl->AddMany(left, batch.bytes, batch.lengths, batch.count, batched), batch.count);
    AnswerEach(right, &batch, 1, single);
    CheckSameAnswers(batched, single, batch.count);
    CHECK_EQ(batched[4], batched[1]); /* a repeat gets its first copy's index */
    CHECK_EQ(left->lpVtbl->Count(left), right->lpVtbl->Count(right));
    for (i = 0; i < right->lpVtbl->Count(right); ++i) {
        const void *leftBytes = NULL, *rightBytes = NULL;
        /* Different presets, so two calls that wrote nothing could not pass as equal lengths. */
        int32_t leftLength = -1, rightLength = -2;
        CHECK_EQ(left->lpVtbl->ItemBytes(left, i, &leftBytes, &leftLength), -1);
        CHECK_EQ(right->lpVtbl->ItemBytes(right, i, &rightBytes, &rightLength), -1);
        CHECK_EQ(leftLength, rightLength);
        if (leftLength == rightLength && leftLength > 0) CHECK(memcmp(leftBytes, rightBytes, (size_t)leftLength) == 0);
    }

    /* The same search again, now with every string present, so hits are compared where most
       answers were misses before. */
    CHECK_EQ(left->lpVtbl->FindMany(left, batch.bytes, batch.lengths, batch.count, batched), batch.count);
    AnswerEach(left, &batch, 0, single);
    CheckSameAnswers(batched, single, batch.count);
    CHECK_EQ(left->lpVtbl->Release(left), 0);
    CHECK_EQ(right->lpVtbl->Release(right), 0);
}

/* Thousands of strings in one call, across several growths of the table;
   the bag's memory all goes with its last Release. */
static void CheckABatchThatGrowsTheBag(NewTermhoardFunction newTermhoard) {
    enum { kStrings = 3000 };
    /* The longest word, "word2999", has 8 bytes. The shorter ones leave room for the terminator
       that the last sprintf writes. */
    static char bytes[kStrings * 8];
    static int32_t lengths[kStrings], indices[kStrings];
    size_t start = HeapBytesInUse(), used = 0;
    iTermhoard3* bag = NewBatchBag(newTermhoard);
    int32_t i;
    REQUIRE(bag != NULL);
    for (i = 0; i < kStrings; ++i) {
        /* sprintf answers the length without the terminator, so the next word overwrites that
           terminator and the words lie end to end. */
        lengths[i] = sprintf(bytes + used, "word%d", (int)i);
        used += (size_t)lengths[i];
    }
    CHECK_EQ(bag->lpVtbl->AddMany(bag, bytes, lengths, kStrings, indices), kStrings);
    /* Stops at the first wrong index, so the check below fails with the position of the error and
       not thousands of times. */
    for (i = 0; i < kStrings && indices[i] == i; ++i) {}
    CHECK_EQ(i, kStrings);
    CHECK_EQ(NumberedWordsHeld((iTermhoard*)bag, kStrings), kStrings);
    /* Clears the indices from AddMany, which are the very numbers expected from FindMany and would
       hide a call that wrote nothing. */
    memset(indices, 0, sizeof indices);
    CHECK_EQ(bag->lpVtbl->FindMany(bag, bytes, lengths, kStrings, indices), kStrings);
    for (i = 0; i < kStrings && indices[i] == i; ++i) {}
    CHECK_EQ(i, kStrings);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), start);
}

/* A caller's error anywhere in the batch: -1 from both slots, no answer
   written, the bag and the heap as they were. */
static void CheckBatchCallersErrors(NewTermhoardFunction newTermhoard) {
    static const char text[] = "abcdef";
    /* In negativeLast two good strings come before the bad one, so the whole batch has to be
       examined before the first is added or answered. */
    static const int32_t good[] = {2, 0, 3}, negativeLast[] = {2, 1, -1}, smallest[] = {INT_MIN}, noBytes[] = {0, 1};
    /* Two lengths of 4 from an address with 7 bytes left: the first string fits, and only the sum
       of 8 runs past the end. */
    static const int32_t pastTheEnd[] = {4, 4};
    static const struct {
        const char* name;
        const void* bytes;
        const int32_t* lengths;
        int32_t count;
        /* Set for the row that passes no index array. The array is local to the loop, so the table
           cannot hold its address. */
        int noIndices;
    } cases[] = {
        {"count -1", text, good, -1, 0},
        {"smallest count", text, good, INT_MIN, 0},
        {"no lengths", text, NULL, 3, 0},
        {"no indices", text, good, 3, 1},
        {"a negative length last", text, negativeLast, 3, 0},
        {"the smallest length", text, smallest, 1, 0},
        {"no bytes for a positive total", NULL, noBytes, 2, 0},
        {"a total past the end of the address space", (const void*)(UINTPTR_MAX - 6), pastTheEnd, 2, 0},
    };
    iTermhoard3* bag = NewBatchBag(newTermhoard);
    size_t i, before;
    REQUIRE(bag != NULL);
    CHECK_EQ(AddNumberedWords((iTermhoard*)bag, 3), 3);
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Fresh for every row, so an index written in one row cannot affect the next. */
        int32_t indices[3] = {kUntouchedIndex, kUntouchedIndex, kUntouchedIndex};
        int32_t* out = cases[i].noIndices ? NULL : indices;
        CheckContext(cases[i].name);
        before = HeapBytesInUse();
        CHECK_EQ(bag->lpVtbl->AddMany(bag, cases[i].bytes, cases[i].lengths, cases[i].count, out), -1);
        CHECK_EQ(bag->lpVtbl->FindMany(bag, cases[i].bytes, cases[i].lengths, cases[i].count, out), -1);
        CHECK_EQ(indices[0], kUntouchedIndex);
        CHECK_EQ(indices[2], kUntouchedIndex);
        CHECK_EQ(NumberedWordsHeld((iTermhoard*)bag, 3), 3);
        CHECK_HEAP_NEAR(HeapBytesInUse(), before);
    }
    CheckContext(NULL);
    /* No strings need no addresses at all. */
    CHECK_EQ(bag->lpVtbl->AddMany(bag, NULL, NULL, 0, NULL), 0);
    /* The answer is the number of strings, 0, which differs from the -1 of an error. */
    CHECK_EQ(bag->lpVtbl->FindMany(bag, NULL, NULL, 0, NULL), 0);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* The only way in from outside: the checks above are static and run only when called from here. */
void RunBatchClientChecks(NewTermhoardFunction newTermhoard) {
    CheckBatchFaceIdentity(newTermhoard);
    CheckBatchesAnswerAsSingleCalls(newTermhoard);
    CheckABatchThatGrowsTheBag(newTermhoard);
    CheckBatchCallersErrors(newTermhoard);
}
