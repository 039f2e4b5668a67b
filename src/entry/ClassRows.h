// The rows of the class table that every module holds: its entry, under the
// ids the module defines for itself (EntryIds.h), and the bag. Each program or
// DLL makes them its table beside those ids, so the bag's own code needs
// nothing of the entry class and the object model nothing of either.
#pragma once

#include "abi/ClassTable.h"
#include "core/cTermhoard.h"
#include "entry/EntryIds.h"
#include "entry/cBagEntry.h"

#include <iterator>

namespace com {

inline const ClassRow kBagAndEntryRows[] = {
    {"cBagEntry", CLSID_cBagEntry, &cBagEntry::Make},
    {"cTermhoard", CLSID_cTermhoard, &cTermhoard::Make},
};

// The table of a module that compiles both classes in.
constexpr ClassList BagAndEntry() { return {std::begin(kBagAndEntryRows), std::end(kBagAndEntryRows)}; }

}  // namespace com
