/* A PE file read into memory, for reading its tables as the loader would. */
#ifndef TERMHOARD_TESTS_IMAGE_FILE_H
#define TERMHOARD_TESTS_IMAGE_FILE_H

#include <windows.h>

/* A 32-bit (PE32) or 64-bit (PE32+) image: the two differ only in the
   optional header, so the tables are reached through these pointers. */
typedef struct ImageFile {
    unsigned char* bytes;
    size_t size;
    const IMAGE_FILE_HEADER* header;
    WORD magic; /* IMAGE_NT_OPTIONAL_HDR32_MAGIC or IMAGE_NT_OPTIONAL_HDR64_MAGIC */
    const IMAGE_DATA_DIRECTORY* directories;
    DWORD directoryCount;
    const IMAGE_SECTION_HEADER* sections;
} ImageFile;

/* Reads path; header is NULL when it is not a PE image of either kind. */
ImageFile ReadImageFile(const char* path);
void FreeImageFile(ImageFile* image);

/* Runs check on Termhoard.dll beside this program, read as an image: the
   program's exit code (CheckResult). */
int CheckLibraryImage(void (*check)(const ImageFile* image));

/* The data directory's bytes, or NULL when the image has none. */
const void* ImageDirectory(const ImageFile* image, int directory, DWORD* size);
/* The file bytes at a relative virtual address, or NULL outside every section. */
const void* ImageAt(const ImageFile* image, DWORD rva);
/* The zero-terminated string at rva, or "" when it does not lie in the file. */
const char* ImageString(const ImageFile* image, DWORD rva);

#endif
