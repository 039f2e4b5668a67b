/*
 * Fills a fresh bag with the present keys, then asks the inspector how many records it reads to
 * find given texts and averages that for hits and for misses. The bag lives only for the call, and
 * both means are zero when it cannot be created.
 */
#include "ChainCensus.h"

#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/StringHandle.h"
#include "support/BagInspector.h"

#include <cstdint>
#include <vector>

ChainVisits ChainCensus::Of(const KeySet& keys) {
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
    if (!bag) return {};
    for (const std::string& text : keys.present) {
        com::UniqueString handle;
        com::CopyBytes(text, *handle.put());
        bag->Add(handle.address());
    }
    const BagInspector inside(bag.get());
    // The mean number of records the bag reads to look up each of texts.
    const auto meanVisits = [&](const std::vector<std::string>& texts) {
        uint64_t visits = 0;
        for (const std::string& text : texts) visits += inside.ReadsToFind(text);
        // An empty list gives 0 rather than a division by zero.
        return texts.empty() ? 0 : static_cast<double>(visits) / static_cast<double>(texts.size());
    };
    return {meanVisits(keys.lookups), meanVisits(keys.absent)};
}
