// The classes TermhoardDemo.exe makes by name, and its entry's ids, distinct
// from the library's.
#include "entry/ClassRows.h"

// {60BFC155-FCD2-41E7-8347-F10AAEA7FA4F}
const GUID CLSID_cBagEntry = {0x60BFC155, 0xFCD2, 0x41E7, {0x83, 0x47, 0xF1, 0x0A, 0xAE, 0xA7, 0xFA, 0x4F}};
// {B3A92420-F126-4123-87EF-BA8CF03E9F18}
const GUID IID_iBagEntry = {0xB3A92420, 0xF126, 0x4123, {0x87, 0xEF, 0xBA, 0x8C, 0xF0, 0x3E, 0x9F, 0x18}};

const com::ClassList com::kModuleClasses = com::BagAndEntry();
