/* ListWords: adds a few words to a Termhoard bag, printing the index each one
   gets, then lists the distinct words in the order they first came. */
#include <stdio.h>
#include <string.h>

#include "termhoard.h"

static void PrintBytes(BSTR text) {
    /* A handle carries raw bytes, not UTF-16: its length is in bytes. */
    fwrite(text, 1, SysStringByteLen(text), stdout);
}

int main(void) {
    static const char* const words[] = {"red", "green", "red", "blue", "green"};
    iTermhoard* bag = NULL;
    int32_t i, count;

    NewTermhoard(&bag);
    if (bag == NULL) {
        fprintf(stderr, "no bag: out of memory\n");
        return 1;
    }

    for (i = 0; i < (int32_t)(sizeof words / sizeof words[0]); ++i) {
        /* The bag keeps its own copy; the handle stays ours to free. */
        BSTR word = SysAllocStringByteLen(words[i], (UINT)strlen(words[i]));
        int32_t index = bag->lpVtbl->Add(bag, &word);
        printf("%d %s\n", (int)index, words[i]);
        SysFreeString(word);
    }

    count = bag->lpVtbl->Count(bag);
    printf("%d distinct words:\n", (int)count);
    for (i = 0; i < count; ++i) {
        BSTR word = bag->lpVtbl->Item(bag, &i); /* ours to free */
        printf("%d ", (int)i);
        PrintBytes(word);
        printf("\n");
        SysFreeString(word);
    }

    bag->lpVtbl->Release(bag);
    return 0;
}
