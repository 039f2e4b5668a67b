// The rows of the class table: the two classes of the bag, which every module
// that compiles them can make by name.
#include "abi/ClassTable.h"
#include "core/EntryIds.h"
#include "core/cBagEntry.h"
#include "core/cTermhoard.h"

#include <iterator>

namespace com {

const ClassRow kModuleClasses[] = {
    {"cBagEntry", CLSID_cBagEntry, &cBagEntry::Make},
    {"cTermhoard", CLSID_cTermhoard, &cTermhoard::Make},
};
const std::size_t kModuleClassCount = std::size(kModuleClasses);

}  // namespace com
