// The entry class's ids belong to the module that compiles it, so an entry
// can never be mistaken for one from another module: the core defines the
// library's pair, and a program that defines its own (the demo does) keeps it.
#pragma once

#include "abi/Platform.h"

extern const GUID CLSID_cBagEntry;
extern const GUID IID_iBagEntry;
