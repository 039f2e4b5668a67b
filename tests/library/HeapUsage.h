/* Bytes in use in every heap of the process, walked block by block. Exact and
   stable under Wine, unlike the process's private-bytes counter. */
#ifndef TERMHOARD_TESTS_HEAP_USAGE_H
#define TERMHOARD_TESTS_HEAP_USAGE_H

#include <stddef.h>

size_t HeapBytesInUse(void);

#endif
