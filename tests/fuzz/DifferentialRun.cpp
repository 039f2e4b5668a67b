#include "fuzz/DifferentialRun.h"

#include "abi/ClassTable.h"
#include "abi/RandomSource.h"
#include "abi/StringHandle.h"
#include "reliability/CollidingKeys.h"
#include "support/BagInspector.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kMostBags = 4;
constexpr int kMostNumbered = 600;

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "bag and model differ: %s\n", what);
    std::abort();
}

// A handle for the bytes, made while no fault is armed.
com::UniqueString Handle(const std::string& bytes) {
    com::UniqueString text;
    Require(com::CopyBytes(bytes, *text.put()), "a test string could not be made");
    return text;
}

enum Op : uint8_t {
    kAdd, kFind, kItem, kCount, kClear, kNewBag, kRelease, kSelect, kFault, kAddNumbered, kFlood, kOpCount
};

// Keys of one unkeyed spread, enough of them to make a bag switch hashes.
constexpr int kMostFlood = 96;
constexpr int kFloodBlocks = 7;

// The keyed hash's key: the same sequence for every input, so a run replays.
uint32_t randomState = 0;
bool ReplayableRandomBytes(void* bytes, std::size_t count) {
    auto* at = static_cast<unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        randomState = randomState * 1103515245u + 12345u;
        at[i] = static_cast<unsigned char>(randomState >> 24);
    }
    return true;
}
bool NoRandomBytes(void*, std::size_t) { return false; }

}  // namespace

void DifferentialRun::Play() {
    randomState = 0;
    const com::ScopedRandomSource replayable(&ReplayableRandomBytes);
    const int64_t liveAtStart = com::CurrentAllocations().live;
    while (!input_.Done()) Step();
    faultChosen_ = false;  // a fault chosen by the last step has no call left to hit
    for (Pair& pair : pairs_) CheckInFull(pair);
    pairs_.clear();
    Require(com::CurrentAllocations().live == liveAtStart, "allocations left behind");
}

void DifferentialRun::Step() {
    const uint8_t op = input_.Next() % kOpCount;
    if (op == kFault) return ChooseFault();
    if (op == kNewBag || pairs_.empty()) return MakeBag();
    Pair& pair = pairs_[current_];
    switch (op) {
        case kAdd: return Add(pair, NextKey());
        case kFind: return Find(pair, NextKey());
        case kItem: return Item(pair);
        case kCount:
            StartFault();
            Require(pair.bag->Count() == pair.model.Count(), "Count");
            return (void)EndFault();
        case kClear:
            StartFault();
            pair.bag->Clear();
            EndFault();
            pair.model.Clear();
            return CheckInFull(pair);
        case kRelease:
            StartFault();
            pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(current_));
            EndFault();
            current_ = 0;
            return;
        case kSelect:
            current_ = input_.Next() % pairs_.size();
            return;
        case kAddNumbered: return AddNumbered(pair);
        case kFlood: return Flood(pair);
        default: return;
    }
}

// An allocation fault, and now and then no random bytes either.
void DifferentialRun::ChooseFault() {
    const uint8_t how = input_.Next();
    faultMode_ = how & 1 ? com::FaultMode::FailFrom : com::FaultMode::FailOne;
    faultAt_ = 1 + (how >> 2);
    randomDenied_ = (how & 2) != 0;
    faultChosen_ = true;
}

void DifferentialRun::StartFault() {
    if (!faultChosen_) return;
    fault_.emplace(faultMode_, faultAt_);
    if (randomDenied_) noRandom_.emplace(&NoRandomBytes);
}

bool DifferentialRun::EndFault() {
    const bool fired = fault_ && fault_->Fired();
    fault_.reset();
    noRandom_.reset();
    faultChosen_ = false;
    return fired;
}

std::string DifferentialRun::NextKey() {
    const uint8_t kind = input_.Next();
    switch (kind % 4) {
        case 0: return input_.Bytes(input_.Next() % 9);
        case 1:
            // Equal HashText values, or one spread and so one chain.
            if ((kind >> 2) & 1) return SpreadCollidingKey(input_.Next(), 1 + (kind >> 3) % 4);
            return CollidingKey(input_.Next(), 1 + (kind >> 3) % 8);
        case 2: return "k" + std::to_string(input_.Next() % 16);
        default: return input_.Bytes(input_.Next() % 41);
    }
}

void DifferentialRun::Add(Pair& pair, const std::string& key) {
    const com::UniqueString text = Handle(key);
    const int32_t countBefore = pair.bag->Count();
    StartFault();
    const int32_t index = pair.bag->Add(text.address());
    const bool fired = EndFault();
    if (index == -1) {
        Require(fired, "Add failed without a fault");
        Require(pair.bag->Count() == countBefore, "a failed Add changed Count");
        Require(pair.bag->Find(text.address()) == pair.model.Find(key), "a failed Add changed Find");
        return;
    }
    Require(index == pair.model.Add(key), "Add");
}

void DifferentialRun::AddNumbered(Pair& pair) {
    const int count = input_.Next() * kMostNumbered / 256;
    const std::string prefix = input_.Bytes(input_.Next() % 4);
    // A chosen fault hits the first of the adds.
    for (int i = 0; i < count; ++i) Add(pair, prefix + std::to_string(i));
}

void DifferentialRun::Flood(Pair& pair) {
    const int count = input_.Next() * kMostFlood / 256;
    const uint32_t first = input_.Next();
    // A chosen fault hits the first of the adds; some of them switch hashes.
    for (int i = 0; i < count; ++i) Add(pair, SpreadCollidingKey(first + static_cast<uint32_t>(i), kFloodBlocks));
}

void DifferentialRun::Find(Pair& pair, const std::string& key) {
    const com::UniqueString text = Handle(key);
    const int32_t expected = pair.model.Find(key);
    const bool contains = input_.Next() & 1;
    StartFault();
    if (contains) {
        Require(pair.bag->Contains(text.address()) == (expected == -1 ? 0 : -1), "Contains");
    } else {
        Require(pair.bag->Find(text.address()) == expected, "Find");
    }
    EndFault();
}

void DifferentialRun::Item(Pair& pair) {
    // Mostly near the stored range, its edges and -1 included.
    const auto index = static_cast<int32_t>(static_cast<int8_t>(input_.Next())) +
                       (input_.Next() & 1 ? pair.model.Count() : 0);
    StartFault();
    const com::UniqueString copy(pair.bag->Item(&index));
    const bool fired = EndFault();
    const std::string expected = pair.model.Item(index);
    if (copy.get() == nullptr && fired) return;
    Require(copy.bytes() == expected, "Item");
    Require((copy.get() == nullptr) == expected.empty(), "Item: an empty string must be the null handle");
}

void DifferentialRun::MakeBag() {
    com::InterfacePtr<iTermhoard> bag;
    const bool fromFactory = !pairs_.empty() && (input_.Next() & 1);
    if (fromFactory) {
        com::InterfacePtr<IClassFactory> factory;
        StartFault();
        Require(pairs_[current_].bag->QueryInterface(IID_IClassFactory, factory.put_void()) == S_OK,
                "QueryInterface for IClassFactory");
        factory->CreateInstance(nullptr, IID_iTermhoard, bag.put_void());
    } else {
        StartFault();
        com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard);
    }
    const bool fired = EndFault();
    if (!bag) return Require(fired, "no bag without a fault");
    Require(bag->Count() == 0, "a new bag is not empty");
    if (pairs_.size() == kMostBags) pairs_.erase(pairs_.begin());
    pairs_.push_back({std::move(bag), BagModel{}});
    current_ = pairs_.size() - 1;
}

void DifferentialRun::CheckInFull(Pair& pair) {
    const testing::AssertionResult layout = BagInspector(pair.bag.get()).HasValidLayout();
    if (!layout) std::fprintf(stderr, "%s\n", layout.message());
    Require(bool(layout), "the layout is broken");
    Require(pair.bag->Count() == pair.model.Count(), "Count");
    for (int32_t i = 0; i < pair.model.Count(); ++i) {
        const com::UniqueString copy(pair.bag->Item(&i));
        Require(copy.bytes() == pair.model.Item(i), "Item in the final check");
        Require(pair.bag->Find(copy.address()) == i, "Find in the final check");
    }
}
