/*
 * Measures the process's address space in MiB through Windows queries, walking it region by region
 * for the committed total.
 */
#include "ProcessMemory.h"

#include <stdint.h>
#include <windows.h>

static const double kMebibyte = 1024.0 * 1024.0;

double CommittedMebibytes(void) {
    SYSTEM_INFO system;
    MEMORY_BASIC_INFORMATION region;
    const char* address;
    double committed = 0;
    GetSystemInfo(&system);
    address = (const char*)system.lpMinimumApplicationAddress;
    while (address < (const char*)system.lpMaximumApplicationAddress &&
           VirtualQuery(address, &region, sizeof(region)) != 0) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += (double)region.RegionSize;
        /* Steps from BaseAddress, since RegionSize counts from there: the next query starts
           exactly where this region ends, so none is counted twice. */
        address = (const char*)region.BaseAddress + region.RegionSize;
    }
    return committed / kMebibyte;
}

double AddressSpaceMebibytes(void) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return (double)(uintptr_t)system.lpMaximumApplicationAddress / kMebibyte;
}
