// The classes Termhoard.dll makes by name, and its entry's ids.
#include "entry/ClassRows.h"

// {083FC426-56DF-40BF-AE0A-F3A1649A67A0}
const GUID CLSID_cBagEntry = {0x083FC426, 0x56DF, 0x40BF, {0xAE, 0x0A, 0xF3, 0xA1, 0x64, 0x9A, 0x67, 0xA0}};
// {54E902E6-E327-4E5E-9F32-7471EFB47412}
const GUID IID_iBagEntry = {0x54E902E6, 0xE327, 0x4E5E, {0x9F, 0x32, 0x74, 0x71, 0xEF, 0xB4, 0x74, 0x12}};

const com::ClassList com::kModuleClasses = com::BagAndEntry();
