/*
 * Puts the library's name in place of the program's own file name.
 */
#include "LibraryFile.h"

#include <windows.h>
#include <string.h>

int LibraryFilePath(char* path, unsigned size) {
    DWORD length = GetModuleFileNameA(NULL, path, size);
    char* lastSlash;
    /* A length equal to size means the path was cut short. */
    if (length == 0 || length >= size) return 0;
    lastSlash = strrchr(path, '\\');
    if (lastSlash == NULL) return 0;
    if ((size_t)(lastSlash + 1 - path) + sizeof TERMHOARD_DLL_NAME > size) return 0;
    strcpy(lastSlash + 1, TERMHOARD_DLL_NAME);
    return 1;
}
