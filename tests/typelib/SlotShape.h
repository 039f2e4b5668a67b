// One function of a binary interface as a caller sees it, in a form that the
// public header and the type library can both be put into and compared:
// where it sits in the slot table, how it is called, what it takes and gives.
#pragma once

#include <string>
#include <vector>

struct SlotShape {
    std::string name;
    // Byte offset of the slot in the interface's table (0 for an export).
    long offset = 0;
    // "stdcall I4(BSTR*)": calling convention, result type, parameter types.
    std::string signature;
    // "in,out": per parameter, whether the slot only reads it or writes
    // through it.
    std::string directions;
};

// The slots 3 to 8 of iTermhoard as include/termhoard.h declares them for C,
// in table order.
std::vector<SlotShape> HeaderBagSlots();
// The slots 9 to 12 of iTermhoard2, likewise.
std::vector<SlotShape> HeaderBytesSlots();
// The slots 13 and 14 of iTermhoard3, likewise.
std::vector<SlotShape> HeaderBatchSlots();
// NewTermhoard as include/termhoard.h types it (NewTermhoardFunction).
SlotShape HeaderExport();
