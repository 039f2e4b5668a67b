// The entry class's ids belong to the module that compiles it: the library
// and the demo each define their own pair, so an entry can never be mistaken
// for one from another module.
#pragma once

#include "abi/Platform.h"

extern const GUID CLSID_cBagEntry;
extern const GUID IID_iBagEntry;
