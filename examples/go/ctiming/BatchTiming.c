/* BatchTiming: the C caller that listwords-go.exe -time sets beside its own
   figures. Given keys where they lie, it packs each run of them as the Go
   program packs its batches (each key copied to the end of one reused
   buffer, its length into a reused array), calls the batch face's slot with
   each batch, and answers what the bag answered; the Go program times the
   whole call and hands both sides the same keys in the same order. Build it
   with the kit's header and the MinGW-w64 compiler of the program's
   architecture, and put it beside listwords-go.exe:

     i686-w64-mingw32-gcc -O2 -shared -static-libgcc -I include \
         -o BatchTiming.dll examples/go/ctiming/BatchTiming.c

   (x86_64-w64-mingw32-gcc for the win64 kit). The functions are cdecl: the
   Go runtime restores the stack pointer after any call. */
#define TERMHOARD_NO_IMPORT /* it is handed its bag and links nothing */
#include <stdlib.h>
#include <string.h>

#include "termhoard.h"

/* One key where it lies: the Go program's timedKey. */
typedef struct BatchTimingKey {
    const void* bytes;
    int32_t length;
} BatchTimingKey;

/* The buffers of one run, reused by every batch of it. */
typedef struct Packing {
    unsigned char* bytes;
    size_t capacity;
    int32_t* lengths;
    int32_t* indices;
} Packing;

static int Grow(Packing* packing, size_t needed) {
    size_t capacity = packing->capacity * 2 > needed ? packing->capacity * 2 : needed;
    unsigned char* bytes = realloc(packing->bytes, capacity);
    if (bytes == NULL) {
        return 0;
    }
    packing->bytes = bytes;
    packing->capacity = capacity;
    return 1;
}

/* Packs count keys back to back; 0 when out of memory. */
static int Pack(Packing* packing, const BatchTimingKey* keys, int32_t count) {
    size_t used = 0;
    int32_t i;
    for (i = 0; i < count; ++i) {
        size_t length = (size_t)keys[i].length;
        if (packing->capacity - used < length && !Grow(packing, used + length)) {
            return 0;
        }
        memcpy(packing->bytes + used, keys[i].bytes, length);
        packing->lengths[i] = keys[i].length;
        used += length;
    }
    return 1;
}

/* Adds (add) or finds the count keys, size keys a call, or one single call
   a key when size is 0. Answers how many keys were stored or found, or -1
   when it had no memory of its own. */
static int32_t EachBatch(iTermhoard3* bag, const BatchTimingKey* keys, int32_t count, int32_t size, int add) {
    Packing packing = {NULL, 0, NULL, NULL};
    int32_t answered = 0, start, i;
    if (size == 0) {
        for (i = 0; i < count; ++i) {
            int32_t index = add ? bag->lpVtbl->AddBytes(bag, keys[i].bytes, keys[i].length)
                                : bag->lpVtbl->FindBytes(bag, keys[i].bytes, keys[i].length);
            answered += index >= 0;
        }
        return answered;
    }
    packing.lengths = malloc(sizeof(int32_t) * (size_t)size);
    packing.indices = malloc(sizeof(int32_t) * (size_t)size);
    if (packing.lengths == NULL || packing.indices == NULL) {
        answered = -1;
    }
    for (start = 0; answered >= 0 && start < count; start += size) {
        int32_t batch = count - start < size ? count - start : size;
        if (!Pack(&packing, keys + start, batch)) {
            answered = -1;
        } else if (add) {
            answered += bag->lpVtbl->AddMany(bag, packing.bytes, packing.lengths, batch, packing.indices);
        } else {
            bag->lpVtbl->FindMany(bag, packing.bytes, packing.lengths, batch, packing.indices);
            for (i = 0; i < batch; ++i) {
                answered += packing.indices[i] >= 0;
            }
        }
    }
    free(packing.bytes);
    free(packing.lengths);
    free(packing.indices);
    return answered;
}

/* AddBytes of each key, in batches of size (AddMany) or one a call (size
   0): how many keys were stored. */
__declspec(dllexport) int32_t AddInBatches(iTermhoard3* bag, const BatchTimingKey* keys, int32_t count,
                                           int32_t size) {
    return EachBatch(bag, keys, count, size, 1);
}

/* FindBytes of each key, likewise: how many keys were found. */
__declspec(dllexport) int32_t FindInBatches(iTermhoard3* bag, const BatchTimingKey* keys, int32_t count,
                                            int32_t size) {
    return EachBatch(bag, keys, count, size, 0);
}
