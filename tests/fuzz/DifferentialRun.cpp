#include "fuzz/DifferentialRun.h"

#include "abi/ClassTable.h"
#include "abi/RandomSource.h"
#include "abi/StringHandle.h"
#include "shared/BagInspector.h"
#include "shared/CollidingKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr std::size_t kMostBags = 4;
constexpr int kMostNumbered = 600;
constexpr std::size_t kMostLent = 64;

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

constexpr int32_t kUnwritten = 0x5A5A5A5A;

// Strings back to back and their lengths, as the batch slots take them;
// no bytes at all when every string is empty.
struct PackedKeys {
    explicit PackedKeys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            bytes += key;
            lengths.push_back(static_cast<int32_t>(key.size()));
        }
    }
    const char* data() const { return bytes.empty() ? nullptr : bytes.data(); }
    int32_t count() const { return static_cast<int32_t>(lengths.size()); }

    std::string bytes;
    std::vector<int32_t> lengths;
};

// A length for a caller's error: negative, or positive without bytes.
int32_t ErroneousLength(std::size_t size, bool withoutBytes) {
    return withoutBytes ? static_cast<int32_t>(size) + 1 : -1 - static_cast<int32_t>(size);
}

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
    // The operation, and from the rest of the same byte the face it goes
    // through: small bytes, as in hand-made inputs, stay with the handles.
    const uint8_t choice = input_.Next();
    const uint8_t op = choice % kOpCount;
    static constexpr Face kFaces[] = {Face::kHandles, Face::kHandles, Face::kBytes,  Face::kCallersError,
                                      Face::kBatch,   Face::kBytes,   Face::kBatch,  Face::kBatchInError};
    const Face face = kFaces[(choice / kOpCount) % std::size(kFaces)];
    if (op == kFault) return ChooseFault();
    if (op == kNewBag || pairs_.empty()) return MakeBag(face);
    Pair& pair = pairs_[current_];
    switch (op) {
        case kAdd: return Add(pair, NextKey(), face);
        case kFind: return Find(pair, NextKey(), face);
        case kItem: return Item(pair, face);
        case kCount:
            StartFault();
            Require(pair.bag->Count() == pair.model.Count(), "Count");
            return (void)EndFault();
        case kClear:
            StartFault();
            pair.bag->Clear();
            EndFault();
            pair.model.Clear();
            pair.lent.clear();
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
        case kAddNumbered: return AddNumbered(pair, face);
        case kFlood: return Flood(pair, face);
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
        default:
            // Now and then a key about as long as a regular text block: those
            // above it take a block of their own.
            if ((kind >> 2) % 16 == 15)
                return input_.Bytes(input_.Next() % 9) +
                       std::string(TextArena::kLargestBlockBytes - 16 + input_.Next() % 32, 'L');
            return input_.Bytes(input_.Next() % 41);
    }
}

void DifferentialRun::Add(Pair& pair, const std::string& key, Face face) {
    if (face == Face::kCallersError) return AddBytesInError(pair, key);
    if (face == Face::kBatch) return AddMany(pair, BatchOf(key));
    if (face == Face::kBatchInError) return ManyInError(pair, BatchOf(key));
    const com::UniqueString text = Handle(key);
    const int32_t countBefore = pair.bag->Count();
    StartFault();
    const int32_t index = face == Face::kBytes ? pair.bytes->AddBytes(key.data(), static_cast<int32_t>(key.size()))
                                               : pair.bag->Add(text.address());
    const bool fired = EndFault();
    if (index == -1) {
        Require(fired, "Add failed without a fault");
        Require(pair.bag->Count() == countBefore, "a failed Add changed Count");
        Require(pair.bag->Find(text.address()) == pair.model.Find(key), "a failed Add changed Find");
        return;
    }
    Require(index == pair.model.Add(key), "Add");
}

// Refused, whatever the fault: nothing changes and nothing is allocated.
void DifferentialRun::AddBytesInError(Pair& pair, const std::string& key) {
    const bool withoutBytes = input_.Next() & 1;
    const int32_t countBefore = pair.bag->Count();
    StartFault();
    const int32_t index =
        pair.bytes->AddBytes(withoutBytes ? nullptr : key.data(), ErroneousLength(key.size(), withoutBytes));
    EndFault();
    Require(index == -1, "AddBytes of a caller's error");
    Require(pair.bag->Count() == countBefore, "AddBytes of a caller's error changed Count");
    Require(pair.bytes->FindBytes(key.data(), static_cast<int32_t>(key.size())) == pair.model.Find(key),
            "AddBytes of a caller's error changed FindBytes");
}

// Through the batch face all the strings go in one call, which a chosen
// fault may stop anywhere; else a chosen fault hits the first of the adds.
void DifferentialRun::AddNumbered(Pair& pair, Face face) {
    const int count = input_.Next() * kMostNumbered / 256;
    const std::string prefix = input_.Bytes(input_.Next() % 4);
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(prefix + std::to_string(i));
    AddEach(pair, keys, face);
    CheckLent(pair);  // across the growths just made
}

void DifferentialRun::Flood(Pair& pair, Face face) {
    const int count = input_.Next() * kMostFlood / 256;
    const uint32_t first = input_.Next();
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(SpreadCollidingKey(first + static_cast<uint32_t>(i), kFloodBlocks));
    AddEach(pair, keys, face);  // some of them switch hashes
    CheckLent(pair);            // across a switch of hashes
}

void DifferentialRun::AddEach(Pair& pair, const std::vector<std::string>& keys, Face face) {
    if (face == Face::kBatch || face == Face::kBatchInError) return AddMany(pair, keys);
    for (const std::string& key : keys) Add(pair, key, face == Face::kBytes ? face : Face::kHandles);
}

std::vector<std::string> DifferentialRun::BatchOf(const std::string& key) {
    std::vector<std::string> keys = {key};
    for (int more = input_.Next() % 8; more > 0; --more) keys.push_back(NextKey());
    return keys;
}

// Every string answered as the model's Add answers it, up to the one a fault
// stopped: that one and the rest answered -1, and not stored.
void DifferentialRun::AddMany(Pair& pair, const std::vector<std::string>& keys) {
    const PackedKeys packed(keys);
    std::vector<int32_t> indices(keys.size(), kUnwritten);
    StartFault();
    const int32_t answered = pair.batch->AddMany(packed.data(), packed.lengths.data(), packed.count(), indices.data());
    const bool fired = EndFault();
    Require(answered >= 0 && answered <= packed.count(), "AddMany's result");
    const auto stored = static_cast<std::size_t>(answered);
    for (std::size_t i = 0; i < stored; ++i) Require(indices[i] == pair.model.Add(keys[i]), "AddMany");
    if (stored == keys.size()) return;
    Require(fired, "AddMany stopped without a fault");
    for (std::size_t i = stored; i < keys.size(); ++i) Require(indices[i] == -1, "AddMany after a failed string");
    Require(pair.bag->Count() == pair.model.Count(), "a failed AddMany changed Count");
    Require(pair.bytes->FindBytes(keys[stored].data(), packed.lengths[stored]) == pair.model.Find(keys[stored]),
            "a failed AddMany changed FindBytes");
}

void DifferentialRun::FindMany(Pair& pair, const std::vector<std::string>& keys) {
    const PackedKeys packed(keys);
    std::vector<int32_t> indices(keys.size(), kUnwritten);
    StartFault();
    const int32_t answered = pair.batch->FindMany(packed.data(), packed.lengths.data(), packed.count(), indices.data());
    EndFault();
    Require(answered == packed.count(), "FindMany's result");
    for (std::size_t i = 0; i < keys.size(); ++i) Require(indices[i] == pair.model.Find(keys[i]), "FindMany");
}

// One flaw in an otherwise good batch: refused by either slot, whatever
// the fault, with nothing written, changed or allocated.
void DifferentialRun::ManyInError(Pair& pair, std::vector<std::string> keys) {
    if (keys.front().empty()) keys.front() = "x";  // a positive total, which some flaws need
    PackedKeys packed(keys);
    const char* bytes = packed.data();
    const int32_t* lengths = packed.lengths.data();
    int32_t count = packed.count();
    std::vector<int32_t> indices(keys.size(), kUnwritten);
    int32_t* out = indices.data();
    const uint8_t flaw = input_.Next();
    switch (flaw % 6) {
        case 0: count = -1 - static_cast<int32_t>(flaw >> 3); break;
        case 1: lengths = nullptr; break;
        case 2: out = nullptr; break;
        case 3: packed.lengths[(flaw >> 3) % keys.size()] = -1 - static_cast<int32_t>(flaw >> 3); break;
        case 4: bytes = nullptr; break;
        // Closer to the end of the address space than the total.
        default: bytes = reinterpret_cast<const char*>(UINTPTR_MAX - (packed.bytes.size() - 1)); break;
    }
    const bool adding = flaw & 4;
    const int64_t live = com::CurrentAllocations().live;
    StartFault();
    const int32_t answer = adding ? pair.batch->AddMany(bytes, lengths, count, out)
                                  : pair.batch->FindMany(bytes, lengths, count, out);
    EndFault();
    Require(answer == -1, adding ? "AddMany of a caller's error" : "FindMany of a caller's error");
    Require(indices == std::vector<int32_t>(keys.size(), kUnwritten), "a caller's error wrote answers");
    Require(pair.bag->Count() == pair.model.Count(), "a caller's error changed Count");
    Require(com::CurrentAllocations().live == live, "a caller's error allocated");
    for (const std::string& key : keys)
        Require(pair.bytes->FindBytes(key.data(), static_cast<int32_t>(key.size())) == pair.model.Find(key),
                "a caller's error changed FindBytes");
}

void DifferentialRun::Find(Pair& pair, const std::string& key, Face face) {
    if (face == Face::kBatch) return FindMany(pair, BatchOf(key));
    if (face == Face::kBatchInError) return ManyInError(pair, BatchOf(key));
    const com::UniqueString text = Handle(key);
    const int32_t expected = pair.model.Find(key);
    const bool contains = input_.Next() & 1;
    const auto length = static_cast<int32_t>(key.size());
    const bool withoutBytes = face == Face::kCallersError && (input_.Next() & 1);
    const char* bytes = withoutBytes ? nullptr : key.data();
    StartFault();
    if (face == Face::kCallersError) {
        const int32_t wrongLength = ErroneousLength(key.size(), withoutBytes);
        if (contains) {
            Require(pair.bytes->ContainsBytes(bytes, wrongLength) == 0, "ContainsBytes of a caller's error");
        } else {
            Require(pair.bytes->FindBytes(bytes, wrongLength) == -1, "FindBytes of a caller's error");
        }
    } else if (face == Face::kBytes) {
        if (contains) {
            Require(pair.bytes->ContainsBytes(bytes, length) == (expected == -1 ? 0 : -1), "ContainsBytes");
        } else {
            Require(pair.bytes->FindBytes(bytes, length) == expected, "FindBytes");
        }
    } else if (contains) {
        Require(pair.bag->Contains(text.address()) == (expected == -1 ? 0 : -1), "Contains");
    } else {
        Require(pair.bag->Find(text.address()) == expected, "Find");
    }
    EndFault();
}

void DifferentialRun::Item(Pair& pair, Face face) {
    // Mostly near the stored range, its edges and -1 included.
    const auto index = static_cast<int32_t>(static_cast<int8_t>(input_.Next())) +
                       (input_.Next() & 1 ? pair.model.Count() : 0);
    if (face != Face::kHandles) return ItemBytes(pair, index, face == Face::kCallersError ? face : Face::kBytes);
    StartFault();
    const com::UniqueString copy(pair.bag->Item(&index));
    const bool fired = EndFault();
    const std::string expected = pair.model.Item(index);
    if (copy.get() == nullptr && fired) return;
    Require(copy.bytes() == expected, "Item");
    Require((copy.get() == nullptr) == expected.empty(), "Item: an empty string must be the null handle");
}

// Lent in place, never failing; kept to be checked again later. A caller's
// error here is a missing out address: answered 0, the other one untouched.
void DifferentialRun::ItemBytes(Pair& pair, int32_t index, Face face) {
    static const char kUntouched[] = "untouched";
    const void* bytes = kUntouched;
    int32_t length = -7;
    const bool inRange = index >= 0 && index < pair.model.Count();
    StartFault();
    if (face == Face::kCallersError) {
        const bool withoutBytes = input_.Next() & 1;
        const int32_t answer = withoutBytes ? pair.bytes->ItemBytes(index, nullptr, &length)
                                            : pair.bytes->ItemBytes(index, &bytes, nullptr);
        EndFault();
        Require(answer == 0 && bytes == kUntouched && length == -7, "ItemBytes without an out address");
        return;
    }
    const int32_t answer = pair.bytes->ItemBytes(index, &bytes, &length);
    EndFault();
    if (!inRange) return Require(answer == 0 && bytes == nullptr && length == 0, "ItemBytes out of range");
    Require(answer == -1 && bytes != nullptr && length >= 0, "ItemBytes in range");
    const std::string_view lent(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
    Require(lent == pair.model.Item(index), "ItemBytes");
    if (pair.lent.size() < kMostLent) pair.lent.push_back({index, lent});
}

void DifferentialRun::MakeBag(Face face) {
    // Made for any face's id, all of them held.
    const GUID& id = face == Face::kHandles ? IID_iTermhoard
                     : face == Face::kBytes || face == Face::kCallersError ? IID_iTermhoard2
                                                                            : IID_iTermhoard3;
    com::InterfacePtr<IUnknown> made;
    const bool fromFactory = !pairs_.empty() && (input_.Next() & 1);
    if (fromFactory) {
        com::InterfacePtr<IClassFactory> factory;
        StartFault();
        Require(pairs_[current_].bag->QueryInterface(IID_IClassFactory, factory.put_void()) == S_OK,
                "QueryInterface for IClassFactory");
        factory->CreateInstance(nullptr, id, made.put_void());
    } else {
        StartFault();
        com::CreateByName(made.put(), "cTermhoard", id);
    }
    const bool fired = EndFault();
    if (!made) return Require(fired, "no bag without a fault");
    com::InterfacePtr<iTermhoard> bag;
    com::InterfacePtr<iTermhoard2> bytes;
    com::InterfacePtr<iTermhoard3> batch;
    Require(made->QueryInterface(IID_iTermhoard, bag.put_void()) == S_OK &&
                made->QueryInterface(IID_iTermhoard2, bytes.put_void()) == S_OK &&
                made->QueryInterface(IID_iTermhoard3, batch.put_void()) == S_OK,
            "QueryInterface for every face");
    Require(static_cast<void*>(bag.get()) == made.get() && static_cast<void*>(bytes.get()) == made.get() &&
                static_cast<void*>(batch.get()) == made.get(),
            "every face is the pointer creation handed out");
    Require(bag->Count() == 0, "a new bag is not empty");
    // Every other bag gives index handles to the records beyond its first
    // block, as a bag does beyond its first 8 GiB of text.
    if (++bagsMade_ % 2 == 0) BagInspector(bag.get()).LocateOnlyFirstBlocks(1);
    if (pairs_.size() == kMostBags) pairs_.erase(pairs_.begin());
    pairs_.push_back({std::move(bag), std::move(bytes), std::move(batch), BagModel{}, {}});
    current_ = pairs_.size() - 1;
}

// Every lent string still where it was lent, with the same bytes.
void DifferentialRun::CheckLent(Pair& pair) {
    for (const Lent& lent : pair.lent) {
        Require(lent.bytes == pair.model.Item(lent.index), "lent bytes changed");
        const void* bytes = nullptr;
        int32_t length = 0;
        Require(pair.bytes->ItemBytes(lent.index, &bytes, &length) == -1 && bytes == lent.bytes.data() &&
                    length == static_cast<int32_t>(lent.bytes.size()),
                "lent bytes moved");
    }
}

void DifferentialRun::CheckInFull(Pair& pair) {
    const testing::AssertionResult layout = BagInspector(pair.bag.get()).HasValidLayout();
    if (!layout) std::fprintf(stderr, "%s\n", layout.message());
    Require(bool(layout), "the layout is broken");
    Require(pair.bag->Count() == pair.model.Count(), "Count");
    CheckLent(pair);
    for (int32_t i = 0; i < pair.model.Count(); ++i) {
        const com::UniqueString copy(pair.bag->Item(&i));
        Require(copy.bytes() == pair.model.Item(i), "Item in the final check");
        Require(pair.bag->Find(copy.address()) == i, "Find in the final check");
    }
}
