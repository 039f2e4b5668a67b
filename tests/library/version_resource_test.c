/* Termhoard.dll says what it is in its properties: product, file and product
   versions (those of the header's version macros), and the licence's
   copyright line. */
#include "Check.h"
#include "LibraryFile.h"
#include "termhoard.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

/* The result points into the info block, so it must be used before that block is freed. A missing
   string comes back as "", which fails the caller's comparison instead of handing it a null
   pointer. */
static const char* StringValue(const void* info, const char* name) {
    /* The prefix takes 25 characters, leaving room for a name of up to 102 and the terminator. */
    char query[128] = "\\StringFileInfo\\040904B0\\";
    void* value = NULL;
    UINT length = 0;
    strcat(query, name);
    if (!VerQueryValueA(info, query, &value, &length) || value == NULL) return "";
    return (const char*)value;
}

/* 0xMMmmpp from a version resource's pair of words major.minor and
   patch.build. */
static uint32_t VersionNumber(DWORD versionHigh, DWORD versionLow) {
    /* Version 1.2.3 arrives as 0x00010002 and 0x00030000 and gives 0x010203. The build word is
       dropped. Minor and patch must each stay below 256, or they would run into the byte above. */
    return ((uint32_t)HIWORD(versionHigh) << 16) | ((uint32_t)LOWORD(versionHigh) << 8) | HIWORD(versionLow);
}

static void CheckVersionInfo(const void* info) {
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    /* MAKELONG takes the low word first, so minor comes before major here, and the build number of
       0 before the patch below. */
    const DWORD versionHigh = MAKELONG(TERMHOARD_VERSION_MINOR, TERMHOARD_VERSION_MAJOR);
    const DWORD versionLow = MAKELONG(0, TERMHOARD_VERSION_PATCH);
    REQUIRE(VerQueryValueA(info, "\\", (void**)&fixed, &length) && fixed != NULL);
    CHECK_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    CHECK_HR(fixed->dwFileVersionMS, versionHigh);
    CHECK_HR(fixed->dwFileVersionLS, versionLow);
    CHECK_HR(fixed->dwProductVersionMS, versionHigh);
    CHECK_HR(fixed->dwProductVersionLS, versionLow);
    /* This ties the header's packed number to its separate major, minor and patch macros, which
       the checks above compared with the same fields. */
    CHECK_HR(VersionNumber(fixed->dwFileVersionMS, fixed->dwFileVersionLS), TERMHOARD_VERSION_NUMBER);
    CHECK_EQ(fixed->dwFileType, VFT_DLL);
    CHECK_STR(StringValue(info, "ProductName"), "Termhoard");
    CHECK_STR(StringValue(info, "FileVersion"), TERMHOARD_VERSION);
    CHECK_STR(StringValue(info, "ProductVersion"), TERMHOARD_VERSION);
    CHECK_STR(StringValue(info, "OriginalFilename"), "Termhoard.dll");
    /* The description's wording is free; it only has to be present, and an absent one reads as
       length 0. */
    CHECK_GE(strlen(StringValue(info, "FileDescription")), 1);
    CHECK_STR(StringValue(info, "LegalCopyright"), TERMHOARD_COPYRIGHT);
}

int main(void) {
    char path[MAX_PATH];
    DWORD size;
    void* info;
    if (!CHECK(LibraryFilePath(path, sizeof path))) return CheckResult();
    size = GetFileVersionInfoSizeA(path, NULL);
    /* A size of 0 means that no version information could be found, so there is nothing to
       allocate or query. */
    if (!CHECK_GE(size, 1)) return CheckResult();
    info = malloc(size);
    /* The order matters: the block is filled only if it was allocated, and queried only if it was
       filled. Freeing a null pointer afterwards does nothing. */
    if (CHECK_PTR_NE(info, NULL) && CHECK_EQ(GetFileVersionInfoA(path, 0, size, info), TRUE)) CheckVersionInfo(info);
    free(info);
    return CheckResult();
}
