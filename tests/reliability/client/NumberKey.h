/* One string handle whose bytes the client rewrites for every key, so that
   filling a bag allocates nothing on the client's side.

   Key n spreads n over 14 bytes, two bits in each (byte values 0 to 3, zero
   bytes included). The hash weighs a byte by about a power of 5 of its
   distance from the end, so keys that differ only in their last few bytes
   share a narrow band of hash values and pile up in few buckets; spread over
   14 bytes they fill the table evenly. */
#ifndef TERMHOARD_RELIABILITY_NUMBER_KEY_H
#define TERMHOARD_RELIABILITY_NUMBER_KEY_H

#include "termhoard.h"

enum { kNumberKeyLength = 14 }; /* keys 0 to 2^28 - 1 */

typedef struct NumberKey {
    BSTR text;
} NumberKey;

/* 0 when the handle cannot be allocated. */
int MakeNumberKey(NumberKey* key);
void FreeNumberKey(NumberKey* key);
/* The handle variable, now holding key n. */
const BSTR* NumberKeyOf(NumberKey* key, uint32_t n);
/* Whether a handle a slot returned holds exactly key n. */
int HoldsNumberKey(BSTR text, uint32_t n);

#endif
