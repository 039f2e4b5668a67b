// The classes the benchmark's programs make by name, and their entry's ids,
// a pair of their own, like every module's.
#include "entry/ClassRows.h"

// {7B9F218D-FAD8-4240-99FB-DF735246EAF5}
const GUID CLSID_cBagEntry = {0x7B9F218D, 0xFAD8, 0x4240, {0x99, 0xFB, 0xDF, 0x73, 0x52, 0x46, 0xEA, 0xF5}};
// {98877324-8D3F-4BA8-A829-03C0AFF408F1}
const GUID IID_iBagEntry = {0x98877324, 0x8D3F, 0x4BA8, {0xA8, 0x29, 0x03, 0xC0, 0xAF, 0xF4, 0x08, 0xF1}};

const com::ClassList com::kModuleClasses = com::BagAndEntry();
