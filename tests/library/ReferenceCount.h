/* A bag's reference count as a client reads it: the answer of a Release
   that follows an AddRef. */
#ifndef TERMHOARD_TESTS_REFERENCE_COUNT_H
#define TERMHOARD_TESTS_REFERENCE_COUNT_H

#include "termhoard.h"

ULONG CountOf(iTermhoard* bag);

#endif
