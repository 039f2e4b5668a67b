/*
 * Runs a bag through fill, hits, misses, Clear and refill, and reads its inspector twice on the
 * way; a bag that cannot be made gives zeros.
 */
#include "InspectedBag.h"

#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "shared/BagInspector.h"

namespace {

void AddAll(iTermhoard2& bag, const KeySet& keys) {
    for (const std::string& text : keys.present) bag.AddBytes(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

InspectedFigures InspectBag(const KeySet& keys) {
    com::InterfacePtr<iTermhoard2> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard2);
    if (!bag) return {0, 0};
    AddAll(*bag.get(), keys);
    for (const uint32_t k : keys.lookupOrder) bag->FindBytes(keys.present[k].data(), static_cast<int32_t>(keys.present[k].size()));
    for (const uint32_t k : keys.missOrder) bag->FindBytes(keys.absent[k].data(), static_cast<int32_t>(keys.absent[k].size()));
    // Read before Clear, while the bag still holds the first fill; Keyed is asked only after the
    // refill.
    const double reads = BagInspector(bag.get()).MeanReadsPerHit();
    bag->Clear();
    AddAll(*bag.get(), keys);
    return {reads, BagInspector(bag.get()).Keyed() ? 1 : 0};
}
