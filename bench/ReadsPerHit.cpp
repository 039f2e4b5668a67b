/*
 * Fills a new bag with the workload's stored keys, in insertion order, and has the inspector work
 * out the mean; 0 means that no bag could be created.
 */
#include "ReadsPerHit.h"

#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/StringHandle.h"
#include "support/BagInspector.h"

double ReadsPerHit(const KeySet& keys) {
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
    if (!bag) return 0;
    for (const std::string& text : keys.present) {
        com::UniqueString handle;
        com::CopyBytes(text, *handle.put());
        bag->Add(handle.address());
    }
    return BagInspector(bag.get()).MeanReadsPerHit();
}
