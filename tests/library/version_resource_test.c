/* Termhoard.dll says what it is in its properties: product, file and product
   versions, and the licence's copyright line. */
#include "Check.h"
#include "LibraryFile.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* StringValue(const void* info, const char* name) {
    char query[128] = "\\StringFileInfo\\040904B0\\";
    void* value = NULL;
    UINT length = 0;
    strcat(query, name);
    if (!VerQueryValueA(info, query, &value, &length) || value == NULL) return "";
    return (const char*)value;
}

static void CheckVersionInfo(const void* info) {
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    const DWORD versionHigh = MAKELONG(TERMHOARD_VERSION_MINOR, TERMHOARD_VERSION_MAJOR);
    const DWORD versionLow = MAKELONG(0, TERMHOARD_VERSION_PATCH);
    REQUIRE(VerQueryValueA(info, "\\", (void**)&fixed, &length) && fixed != NULL);
    CHECK(fixed->dwSignature == VS_FFI_SIGNATURE);
    CHECK(fixed->dwFileVersionMS == versionHigh && fixed->dwFileVersionLS == versionLow);
    CHECK(fixed->dwProductVersionMS == versionHigh && fixed->dwProductVersionLS == versionLow);
    CHECK(fixed->dwFileType == VFT_DLL);
    CHECK(strcmp(StringValue(info, "ProductName"), "Termhoard") == 0);
    CHECK(strcmp(StringValue(info, "FileVersion"), TERMHOARD_VERSION) == 0);
    CHECK(strcmp(StringValue(info, "ProductVersion"), TERMHOARD_VERSION) == 0);
    CHECK(strcmp(StringValue(info, "OriginalFilename"), "Termhoard.dll") == 0);
    CHECK(StringValue(info, "FileDescription")[0] != '\0');
    if (!CHECK(strcmp(StringValue(info, "LegalCopyright"), TERMHOARD_COPYRIGHT) == 0)) {
        fprintf(stderr, "LegalCopyright is \"%s\", expected \"%s\"\n", StringValue(info, "LegalCopyright"),
                TERMHOARD_COPYRIGHT);
    }
}

int main(void) {
    char path[MAX_PATH];
    DWORD size;
    void* info;
    if (!CHECK(LibraryFilePath(path, sizeof path))) return CheckResult();
    size = GetFileVersionInfoSizeA(path, NULL);
    if (!CHECK(size != 0)) return CheckResult();
    info = malloc(size);
    if (CHECK(info != NULL && GetFileVersionInfoA(path, 0, size, info))) CheckVersionInfo(info);
    free(info);
    return CheckResult();
}
