#include "ByteStrings.h"

#include <stdio.h>
#include <string.h>

BSTR NewBytes(const void* bytes, unsigned length) {
    return length == 0 ? NULL : SysAllocStringByteLen((const char*)bytes, length);
}

int HasBytes(BSTR text, const void* bytes, unsigned length) {
    return SysStringByteLen(text) == length && (length == 0 || memcmp(text, bytes, length) == 0);
}

static BSTR NumberedWord(int number) {
    char word[32];
    int length = snprintf(word, sizeof word, "word%d", number);
    return NewBytes(word, (unsigned)length);
}

int AddNumberedWords(iTermhoard* bag, int count) {
    int number, inOrder = 1;
    for (number = 0; number < count; ++number) {
        BSTR word = NumberedWord(number);
        inOrder = inOrder && bag->lpVtbl->Add(bag, &word) == number;
        SysFreeString(word);
    }
    return inOrder;
}

int HoldsNumberedWords(iTermhoard* bag, int count) {
    int number, holds = bag->lpVtbl->Count(bag) == count;
    for (number = 0; number < count && holds; ++number) {
        BSTR word = NumberedWord(number);
        BSTR item = bag->lpVtbl->Item(bag, &number);
        holds = bag->lpVtbl->Find(bag, &word) == number && bag->lpVtbl->Contains(bag, &word) == -1 &&
                HasBytes(item, word, SysStringByteLen(word));
        SysFreeString(item);
        SysFreeString(word);
    }
    return holds;
}
