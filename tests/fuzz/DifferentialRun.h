// Runs one operation stream against real bags and their models side by side,
// and stops the process at the first answer that differs. Under an injected
// fault a call may fail, but only the way a failure may: an Add answers -1
// and changes nothing, an Item answers null, a new bag is not made. Each call
// goes through the handle face, the bytes face or, with more strings beside
// it, the batch face, now and then with a caller's error, which must change
// nothing; bytes the bytes face lends are checked again, in place, until the
// bag is cleared or released.
#pragma once

#include "abi/Allocation.h"
#include "abi/InterfacePtr.h"
#include "abi/RandomSource.h"
#include "abi/ScopedFault.h"
#include "fuzz/BagModel.h"
#include "fuzz/ByteStream.h"
#include "support/WatchedAllocations.h"
#include "termhoard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DifferentialRun {
public:
    explicit DifferentialRun(ByteStream input) : input_(input) {}

    // Plays the whole stream, checks every bag in full, releases them all
    // and checks that nothing is left allocated.
    void Play();

private:
    // The way a call reaches the bag.
    enum class Face { kHandles, kBytes, kCallersError, kBatch, kBatchInError };

    // Bytes ItemBytes lent, as it lent them.
    struct Lent {
        int32_t index;
        std::string_view bytes;
    };

    struct Pair {
        com::InterfacePtr<iTermhoard> bag;
        com::InterfacePtr<iTermhoard2> bytes;  // the same object
        com::InterfacePtr<iTermhoard3> batch;  // and again
        BagModel model;
        std::vector<Lent> lent;  // valid until Clear or the last Release
    };

    void Step();
    void ChooseFault();
    void Add(Pair& pair, const std::string& key, Face face);
    void AddBytesInError(Pair& pair, const std::string& key);
    // A batch of the key and up to seven more, or its caller's error.
    std::vector<std::string> BatchOf(const std::string& key);
    void AddMany(Pair& pair, const std::vector<std::string>& keys);
    void FindMany(Pair& pair, const std::vector<std::string>& keys);
    void ManyInError(Pair& pair, std::vector<std::string> keys);
    void AddNumbered(Pair& pair, Face face);
    // The keys one by one through the face, or all in one batch.
    void AddEach(Pair& pair, const std::vector<std::string>& keys, Face face);
    void Flood(Pair& pair, Face face);
    void Find(Pair& pair, const std::string& key, Face face);
    void Item(Pair& pair, Face face);
    void ItemBytes(Pair& pair, int32_t index, Face face);
    void MakeBag(Face face);
    void CheckLent(Pair& pair);
    void CheckInFull(Pair& pair);
    std::string NextKey();

    // The fault chosen by the step before hits only the call under test:
    // armed right before it, disarmed right after. EndFault says whether it
    // fired.
    void StartFault();
    bool EndFault();

    ByteStream input_;
    std::vector<Pair> pairs_;
    uint32_t bagsMade_ = 0;
    std::size_t current_ = 0;
    bool faultChosen_ = false;
    com::FaultMode faultMode_ = com::FaultMode::None;
    uint64_t faultAt_ = 0;
    bool randomDenied_ = false;
    std::optional<com::ScopedFault> fault_;  // armed between StartFault and EndFault
    std::optional<com::ScopedRandomSource> noRandom_;  // likewise, when the fault denies random bytes
};
