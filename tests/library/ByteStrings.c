/*
 * Builds strings from raw bytes and compares them by length and content, so embedded zeros count.
 * The numbered-word helpers work as a pair: both derive a word from its number, one filling a bag
 * through Add and the other reading it back through the remaining slots.
 */
#include "ByteStrings.h"

#include "Check.h"

#include <stdio.h>
#include <string.h>

BSTR NewBytes(const void* bytes, unsigned length) {
    return length == 0 ? NULL : SysAllocStringByteLen((const char*)bytes, length);
}

int HasBytes(BSTR text, const void* bytes, unsigned length) {
    /* The length test comes first so that memcmp is never handed the NULL that stands for an empty
       string. */
    return SysStringByteLen(text) == length && (length == 0 || memcmp(text, bytes, length) == 0);
}

/* "n bytes: 61 62 63 ..." of at most the first 12 bytes. */
static void Describe(char* out, size_t size, const void* bytes, unsigned length) {
    const unsigned char* at = (const unsigned char*)bytes;
    unsigned i;
    int used = snprintf(out, size, "%u bytes:", length);
    /* Each byte takes three characters, so a byte is written only while there is room for it and
       the terminator. */
    for (i = 0; i < length && i < 12 && used > 0 && (size_t)used + 4 < size; ++i)
        used += snprintf(out + used, size - (size_t)used, " %02X", at[i]);
    if (length > 12 && used > 0 && (size_t)used + 5 < size) snprintf(out + used, size - (size_t)used, " ...");
}

int CheckBytes(const char* file, int line, const char* expression, BSTR text, const void* bytes, unsigned length) {
    char got[64], expected[64], values[160];
    if (HasBytes(text, bytes, length)) return 1;
    Describe(got, sizeof got, text, SysStringByteLen(text));
    Describe(expected, sizeof expected, bytes, length);
    snprintf(values, sizeof values, "got %s; expected %s", got, expected);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

static BSTR NumberedWord(int number) {
    char word[32];
    int length = snprintf(word, sizeof word, "word%d", number);
    return NewBytes(word, (unsigned)length);
}

int AddNumberedWords(iTermhoard* bag, int count) {
    int number, firstWrong = count;
    for (number = 0; number < count; ++number) {
        BSTR word = NumberedWord(number);
        /* The number is kept only for the first mismatch, yet the remaining words are still added.
           As no word is numbered count, that value means none has gone wrong. */
        if (bag->lpVtbl->Add(bag, &word) != number && firstWrong == count) firstWrong = number;
        SysFreeString(word);
    }
    return firstWrong;
}

int NumberedWordsHeld(iTermhoard* bag, int count) {
    int number;
    if (bag->lpVtbl->Count(bag) != count) return -1;
    for (number = 0; number < count; ++number) {
        BSTR word = NumberedWord(number);
        BSTR item = bag->lpVtbl->Item(bag, &number);
        /* A held word makes Contains answer -1, not 1. */
        const int holds = bag->lpVtbl->Find(bag, &word) == number && bag->lpVtbl->Contains(bag, &word) == -1 &&
                          HasBytes(item, word, SysStringByteLen(word));
        SysFreeString(item);
        SysFreeString(word);
        if (!holds) return number;
    }
    return count;
}
