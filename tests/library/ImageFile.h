/* A PE file read into memory, for reading its tables as the loader would. */
#ifndef TERMHOARD_TESTS_IMAGE_FILE_H
#define TERMHOARD_TESTS_IMAGE_FILE_H

#include <windows.h>

typedef struct ImageFile {
    unsigned char* bytes;
    size_t size;
    const IMAGE_NT_HEADERS32* headers;
} ImageFile;

/* Reads path; headers is NULL when it is not a 32-bit PE image. */
ImageFile ReadImageFile(const char* path);
void FreeImageFile(ImageFile* image);

/* The data directory's bytes, or NULL when the image has none. */
const void* ImageDirectory(const ImageFile* image, int directory, DWORD* size);
/* The file bytes at a relative virtual address, or NULL outside every section. */
const void* ImageAt(const ImageFile* image, DWORD rva);
/* The zero-terminated string at rva, or "" when it does not lie in the file. */
const char* ImageString(const ImageFile* image, DWORD rva);

#endif
