// Runs one operation stream against real bags and their models side by side,
// and stops the process at the first answer that differs. Under an injected
// fault a call may fail, but only the way a failure may: an Add answers -1
// and changes nothing, an Item answers null, a new bag is not made.
#pragma once

#include "abi/Allocation.h"
#include "abi/InterfacePtr.h"
#include "abi/RandomSource.h"
#include "abi/ScopedFault.h"
#include "fuzz/BagModel.h"
#include "fuzz/ByteStream.h"
#include "termhoard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DifferentialRun {
public:
    explicit DifferentialRun(ByteStream input) : input_(input) {}

    // Plays the whole stream, checks every bag in full, releases them all
    // and checks that nothing is left allocated.
    void Play();

private:
    struct Pair {
        com::InterfacePtr<iTermhoard> bag;
        BagModel model;
    };

    void Step();
    void ChooseFault();
    void Add(Pair& pair, const std::string& key);
    void AddNumbered(Pair& pair);
    void Flood(Pair& pair);
    void Find(Pair& pair, const std::string& key);
    void Item(Pair& pair);
    void MakeBag();
    void CheckInFull(Pair& pair);
    std::string NextKey();

    // The fault chosen by the step before hits only the call under test:
    // armed right before it, disarmed right after. EndFault says whether it
    // fired.
    void StartFault();
    bool EndFault();

    ByteStream input_;
    std::vector<Pair> pairs_;
    std::size_t current_ = 0;
    bool faultChosen_ = false;
    com::FaultMode faultMode_ = com::FaultMode::None;
    uint64_t faultAt_ = 0;
    bool randomDenied_ = false;
    std::optional<com::ScopedFault> fault_;  // armed between StartFault and EndFault
    std::optional<com::ScopedRandomSource> noRandom_;  // likewise, when the fault denies random bytes
};
