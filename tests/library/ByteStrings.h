/* String handles as a client builds and reads them: raw bytes in an
   OLE-automation string, length in bytes. */
#ifndef TERMHOARD_TESTS_BYTE_STRINGS_H
#define TERMHOARD_TESTS_BYTE_STRINGS_H

#include "termhoard.h"

/* A new handle holding exactly length bytes (NULL when length is 0). */
BSTR NewBytes(const void* bytes, unsigned length);
/* Whether the handle holds exactly these bytes; NULL holds the empty string. */
int HasBytes(BSTR text, const void* bytes, unsigned length);
/* The same as a check that prints the length and first bytes got and
   expected. */
int CheckBytes(const char* file, int line, const char* expression, BSTR text, const void* bytes, unsigned length);
#define CHECK_BYTES(text, bytes, length) \
    CheckBytes(__FILE__, __LINE__, #text " holds " #bytes, (text), (bytes), (length))

/* Adds "word0" .. "word<count-1>"; returns count when each got its own index
   in order (0, 1, ...), else the number of the first that did not. */
int AddNumberedWords(iTermhoard* bag, int count);
/* count when the bag holds exactly those words, each at its index, read
   back through Find, Contains and Item; else the number of the first word
   that is not, or -1 when the bag's Count differs. */
int NumberedWordsHeld(iTermhoard* bag, int count);

#endif
