// The classes the test programs make by name, and their entry's ids, a pair
// of their own, like every module's: no test passes because the ids it sees
// happen to be the library's.
#include "entry/ClassRows.h"

// {4E4B72CD-7C83-4DEE-B32F-EB76E9C831C8}
const GUID CLSID_cBagEntry = {0x4E4B72CD, 0x7C83, 0x4DEE, {0xB3, 0x2F, 0xEB, 0x76, 0xE9, 0xC8, 0x31, 0xC8}};
// {0B71AF90-76A5-4DA2-84BC-A40E566B3C6C}
const GUID IID_iBagEntry = {0x0B71AF90, 0x76A5, 0x4DA2, {0x84, 0xBC, 0xA4, 0x0E, 0x56, 0x6B, 0x3C, 0x6C}};

const com::ClassList com::kModuleClasses = com::BagAndEntry();
