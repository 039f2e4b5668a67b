// The entry class's ids inside Termhoard.dll, and in any program that links
// the core without a pair of its own. This file defines nothing else, so the
// linker takes it from the core's archive only when no object of the program
// defined the two ids already.
#include "core/EntryIds.h"

// {083FC426-56DF-40BF-AE0A-F3A1649A67A0}
const GUID CLSID_cBagEntry = {0x083FC426, 0x56DF, 0x40BF, {0xAE, 0x0A, 0xF3, 0xA1, 0x64, 0x9A, 0x67, 0xA0}};
// {54E902E6-E327-4E5E-9F32-7471EFB47412}
const GUID IID_iBagEntry = {0x54E902E6, 0xE327, 0x4E5E, {0x9F, 0x32, 0x74, 0x71, 0xEF, 0xB4, 0x74, 0x12}};
