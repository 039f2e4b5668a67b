#include "ImageFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int ReadWhole(const char* path, ImageFile* image) {
    FILE* file = fopen(path, "rb");
    long size;
    if (file == NULL) return 0;
    if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
        image->bytes = (unsigned char*)malloc((size_t)size);
        if (image->bytes != NULL && fread(image->bytes, 1, (size_t)size, file) == (size_t)size) {
            image->size = (size_t)size;
        }
    }
    fclose(file);
    return image->size != 0;
}

static const IMAGE_NT_HEADERS32* PeHeaders(const ImageFile* image) {
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image->bytes;
    const IMAGE_NT_HEADERS32* headers;
    if (image->size < sizeof *dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return NULL;
    if (dos->e_lfanew <= 0 || (size_t)dos->e_lfanew + sizeof *headers > image->size) return NULL;
    headers = (const IMAGE_NT_HEADERS32*)(image->bytes + dos->e_lfanew);
    if (headers->Signature != IMAGE_NT_SIGNATURE || headers->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return NULL;
    return headers;
}

ImageFile ReadImageFile(const char* path) {
    ImageFile image = {NULL, 0, NULL};
    if (ReadWhole(path, &image)) image.headers = PeHeaders(&image);
    return image;
}

void FreeImageFile(ImageFile* image) {
    free(image->bytes);
    image->bytes = NULL;
    image->size = 0;
    image->headers = NULL;
}

const void* ImageAt(const ImageFile* image, DWORD rva) {
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(image->headers);
    WORD i;
    for (i = 0; i < image->headers->FileHeader.NumberOfSections; ++i, ++section) {
        DWORD offset = rva - section->VirtualAddress;
        if (rva >= section->VirtualAddress && offset < section->SizeOfRawData &&
            section->PointerToRawData + offset < image->size)
            return image->bytes + section->PointerToRawData + offset;
    }
    return NULL;
}

const void* ImageDirectory(const ImageFile* image, int directory, DWORD* size) {
    const IMAGE_DATA_DIRECTORY* entry = &image->headers->OptionalHeader.DataDirectory[directory];
    if ((DWORD)directory >= image->headers->OptionalHeader.NumberOfRvaAndSizes || entry->VirtualAddress == 0)
        return NULL;
    *size = entry->Size;
    return ImageAt(image, entry->VirtualAddress);
}

const char* ImageString(const ImageFile* image, DWORD rva) {
    const char* text = (const char*)ImageAt(image, rva);
    if (text == NULL || memchr(text, 0, image->size - (size_t)((const unsigned char*)text - image->bytes)) == NULL)
        return "";
    return text;
}
