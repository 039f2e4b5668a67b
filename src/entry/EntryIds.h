// The entry class's ids belong to the module that compiles it, so an entry
// can never be mistaken for one from another module: every program and DLL
// that compiles the classes in defines its own pair among its own sources
// (src/library/EntryIds.cpp, src/demo/EntryIds.cpp, tests/support/EntryIds.cpp,
// bench/EntryIds.cpp), and one without a pair does not link.
#pragma once

#include "abi/Platform.h"

extern const GUID CLSID_cBagEntry;
extern const GUID IID_iBagEntry;
