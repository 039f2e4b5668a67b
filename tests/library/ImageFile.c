/*
 * Loads a whole PE file into one heap block and finds its tables by pointing into that block,
 * copying nothing out. ReadImageFile fills the ImageFile, and the lookups turn relative virtual
 * addresses into file positions through the section table. They read header, sections or
 * directories unchecked, so a caller tests header for NULL first, as CheckLibraryImage does. What
 * they return lives until FreeImageFile.
 */
#include "ImageFile.h"

#include "Check.h"
#include "LibraryFile.h"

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
            /* Set only after a complete read, so a nonzero size vouches for the bytes; after a
               short read the block stays in image for FreeImageFile. */
            image->size = (size_t)size;
        }
    }
    fclose(file);
    return image->size != 0;
}

/* Fills in the header pointers when the file is a PE32 or PE32+ image. */
static void FindHeaders(ImageFile* image) {
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image->bytes;
    const IMAGE_NT_HEADERS32* headers32;
    const IMAGE_NT_HEADERS64* headers64;
    if (image->size < sizeof *dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    /* Demands room for the larger 64-bit headers, so either layout can be read below. */
    if (dos->e_lfanew <= 0 || (size_t)dos->e_lfanew + sizeof *headers64 > image->size) return;
    headers32 = (const IMAGE_NT_HEADERS32*)(image->bytes + dos->e_lfanew);
    headers64 = (const IMAGE_NT_HEADERS64*)headers32;
    /* Signature, file header and Magic lie at the same offsets in both layouts, so they can be
       read before the kind is known. */
    if (headers32->Signature != IMAGE_NT_SIGNATURE) return;
    if (headers32->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        image->directories = headers32->OptionalHeader.DataDirectory;
        image->directoryCount = headers32->OptionalHeader.NumberOfRvaAndSizes;
    } else if (headers64->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        image->directories = headers64->OptionalHeader.DataDirectory;
        image->directoryCount = headers64->OptionalHeader.NumberOfRvaAndSizes;
    } else {
        return;
    }
    /* Reached only for a known Magic, so a non-NULL header means the directories are set too. */
    image->magic = headers32->OptionalHeader.Magic;
    image->header = &headers32->FileHeader;
    image->sections = IMAGE_FIRST_SECTION(headers32); /* placed by FileHeader.SizeOfOptionalHeader */
}

ImageFile ReadImageFile(const char* path) {
    ImageFile image = {NULL, 0, NULL, 0, NULL, 0, NULL};
    if (ReadWhole(path, &image)) FindHeaders(&image);
    return image;
}

void FreeImageFile(ImageFile* image) {
    free(image->bytes);
    image->bytes = NULL;
    image->size = 0;
    image->header = NULL;
}

const void* ImageAt(const ImageFile* image, DWORD rva) {
    const IMAGE_SECTION_HEADER* section = image->sections;
    WORD i;
    for (i = 0; i < image->header->NumberOfSections; ++i, ++section) {
        /* With a section at 0x1000 whose raw data starts at 0x400, rva 0x1010 gives offset 0x10
           and file position 0x410. An rva below the section wraps around, which the first
           comparison rejects. */
        DWORD offset = rva - section->VirtualAddress;
        if (rva >= section->VirtualAddress && offset < section->SizeOfRawData &&
            section->PointerToRawData + offset < image->size)
            return image->bytes + section->PointerToRawData + offset;
    }
    return NULL;
}

const void* ImageDirectory(const ImageFile* image, int directory, DWORD* size) {
    const IMAGE_DATA_DIRECTORY* entry = &image->directories[directory];
    /* The count is tested before entry is read; size stays untouched on this return. */
    if ((DWORD)directory >= image->directoryCount || entry->VirtualAddress == 0) return NULL;
    *size = entry->Size;
    return ImageAt(image, entry->VirtualAddress);
}

const char* ImageString(const ImageFile* image, DWORD rva) {
    const char* text = (const char*)ImageAt(image, rva);
    /* The search for the terminator stops at the end of the file, not of the section. */
    if (text == NULL || memchr(text, 0, image->size - (size_t)((const unsigned char*)text - image->bytes)) == NULL)
        return "";
    return text;
}

int CheckLibraryImage(void (*check)(const ImageFile* image)) {
    char path[MAX_PATH];
    ImageFile image;
    if (!CHECK(LibraryFilePath(path, sizeof path))) return CheckResult();
    image = ReadImageFile(path);
    if (CHECK_PTR_NE(image.header, NULL)) check(&image);
    FreeImageFile(&image);
    return CheckResult();
}
