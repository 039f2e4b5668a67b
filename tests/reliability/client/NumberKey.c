/*
 * Encodes numbers into one reused string buffer, so a key lasts only until the next one is written
 * over it.
 */
#include "NumberKey.h"

#include "ByteStrings.h"

static void WriteKey(uint32_t n, unsigned char* bytes) {
    unsigned i;
    /* Lowest bits first: 27 gives 3, 2, 1, then eleven zero bytes; bits from 28 up are dropped. */
    for (i = 0; i < kNumberKeyLength; ++i) bytes[i] = (unsigned char)((n >> (2 * i)) & 3u);
}

int MakeNumberKey(NumberKey* key) {
    key->text = SysAllocStringByteLen(NULL, kNumberKeyLength);
    return key->text != NULL;
}

void FreeNumberKey(NumberKey* key) {
    SysFreeString(key->text);
    key->text = NULL;
}

const BSTR* NumberKeyOf(NumberKey* key, uint32_t n) {
    WriteKey(n, (unsigned char*)key->text);
    return (const BSTR*)&key->text;
}

int HoldsNumberKey(BSTR text, uint32_t n) {
    unsigned char expected[kNumberKeyLength];
    WriteKey(n, expected);
    return HasBytes(text, expected, kNumberKeyLength);
}
