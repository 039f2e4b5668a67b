// The entry class's ids belong to the module that compiles it, so an entry
// can never be mistaken for one from another module: every program and DLL
// that compiles the classes in defines its own pair beside its class table
// (ModuleClasses.cpp in src/library/, src/demo/, tests/support/ and bench/),
// and one without a pair does not link.
#pragma once

#include "abi/Platform.h"

extern const GUID CLSID_cBagEntry;
extern const GUID IID_iBagEntry;
