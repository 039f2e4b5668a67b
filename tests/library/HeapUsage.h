/* Bytes in use in every heap of the process, walked block by block. Exact and
   stable under Wine, unlike the process's private-bytes counter. */
#ifndef TERMHOARD_TESTS_HEAP_USAGE_H
#define TERMHOARD_TESTS_HEAP_USAGE_H

#include "Check.h"

#include <stddef.h>

size_t HeapBytesInUse(void);
/* Whether two readings that should see the same blocks agree, give or take
   the allocators' own bookkeeping; a leaked bag or module is far larger. */
int HeapUseNear(size_t actual, size_t expected);
/* The same as a check that prints both readings. */
#define HEAP_NOISE_BYTES 256
#define CHECK_HEAP_NEAR(actual, expected) CHECK_NEAR((actual), (expected), HEAP_NOISE_BYTES)

#endif
