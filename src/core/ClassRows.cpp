// The rows of the class table: the bag and its entry class, which every module
// that compiles them can make by name, the entry under the module's own ids.
#include "abi/ClassTable.h"
#include "core/cTermhoard.h"
#include "entry/EntryIds.h"
#include "entry/cBagEntry.h"

#include <iterator>

namespace com {

const ClassRow kModuleClasses[] = {
    {"cBagEntry", CLSID_cBagEntry, &cBagEntry::Make},
    {"cTermhoard", CLSID_cTermhoard, &cTermhoard::Make},
};
const std::size_t kModuleClassCount = std::size(kModuleClasses);

}  // namespace com
