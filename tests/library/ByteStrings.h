/* String handles as a client builds and reads them: raw bytes in an
   OLE-automation string, length in bytes. */
#ifndef TERMHOARD_TESTS_BYTE_STRINGS_H
#define TERMHOARD_TESTS_BYTE_STRINGS_H

#include "termhoard.h"

/* A new handle holding exactly length bytes (NULL when length is 0). */
BSTR NewBytes(const void* bytes, unsigned length);
/* Whether the handle holds exactly these bytes; NULL holds the empty string. */
int HasBytes(BSTR text, const void* bytes, unsigned length);

/* Adds "word0" .. "word<count-1>"; returns whether each got its own index in
   order (0, 1, ...). */
int AddNumberedWords(iTermhoard* bag, int count);
/* Whether the bag holds exactly those words, each at its index, and reads
   them back through Find, Contains and Item. */
int HoldsNumberedWords(iTermhoard* bag, int count);

#endif
