#include "core/cTermhoard.h"

#include "abi/StringHandle.h"
#include "core/CallersBatch.h"
#include "core/Primes.h"

bool cTermhoard::Create() {
    FillPrimes();
    return Resize(0);
}

bool cTermhoard::Resize(int32_t requested) {
    BucketIndex buckets;
    if (!buckets.allocate(static_cast<uint32_t>(ChooseCapacity(requested)))) return false;

    // From here on nothing can fail.
    Buckets.swap(buckets);
    TableSize = static_cast<int32_t>(Buckets.length());
    // No switch runs beside an Add: the phase read once holds for the whole rebuild.
    const ChainHash::Phase phase = Spread.Current();
    RebuildChains([this, phase](std::string_view text) { return Spread.Of(text, phase); });
    return true;
}

template <class SpreadOf>
void cTermhoard::RebuildChains(SpreadOf spreadOf) {
    // In index order, through the directory (long strings' blocks lie out of
    // it): every chain runs from its highest index down, and each push links
    // a record only to older ones.
    // A large table's buckets are each a cache miss away: the records go in
    // runs of kRelinkRun, whose buckets are all fetched before the first of
    // them is written, so the misses overlap instead of following each other.
    struct Relink {
        RecordHandle* next;
        RecordHandle handle;
        uint32_t spread;
    };
    Relink run[kRelinkRun];
    std::size_t filled = 0;
    const auto pushRun = [this, &run, &filled] {
        for (std::size_t r = 0; r < filled; ++r) Buckets.Push(*run[r].next, run[r].handle, run[r].spread);
        filled = 0;
    };
    Directory.ForEachPlace(ItemCount, [&](int32_t i, RecordPlace place) {
        TextRecord& record = Texts.At(place);
        const uint32_t spread = spreadOf(record.Text());
        Buckets.Prefetch(spread);
        run[filled++] = {&record.next, Texts.HandleOf(place, i), spread};
        if (filled == kRelinkRun) pushRun();
    });
    pushRun();
}

bool cTermhoard::SwitchToKeyedSpread() {
    if (!Spread.Claim()) return false;
    // The claimant starts a new budget, keyed or denied a key: a bag denied
    // one tries again after as much waste once more.
    Budget.Refill();
    SpreadKey key;
    if (!ChainHash::DrawKey(key)) {
        Spread.Abandon();
        return false;
    }
    Buckets.ZeroHeadsShared();
    RebuildChains([&key](std::string_view text) { return ChainHash::KeyedOf(text, key); });
    Spread.Publish(key);
    return true;
}

int32_t cTermhoard::LocateAfterSwitch(std::string_view bytes) {
    Spread.AwaitSettled();
    // Settled for good, or unkeyed again with nothing moved: this walk's
    // answer stands. Unkeyed, a claim may come anew, hence the loop.
    for (;;) {
        const ChainHash::Phase phase = Spread.Current();
        const Walk walk = WalkChain(bytes, Spread.Of(bytes, phase));
        if (walk.found != kNone || walk.ruledOut || !Spread.MovedSince(phase)) {
            BookWalk(phase, walk.wasted);
            return walk.found;
        }
        Spread.AwaitSettled();
    }
}

bool cTermhoard::ReserveOneMoreElsewhere(std::size_t length) {
    if (ItemCount == INT32_MAX) return false;  // no index left to give
    // Room for the record first, then its directory slot, then the table,
    // each given back when a later one fails.
    if (!Texts.reserve(length, ItemCount)) return false;
    const TextArena::Placement next = Texts.NextPlacement(length, ItemCount);
    if (!Directory.reserve(ItemCount, next.block, next.floor)) {
        Texts.unreserve();
        return false;
    }
    if (ItemCount >= TableSize && !Resize(ItemCount + 1)) {
        Directory.unreserve();
        Texts.unreserve();
        return false;
    }
    return true;
}

int32_t cTermhoard::Insert(std::string_view bytes) {
    // No lookup runs beside an Add, so nothing moves under its walk.
    const ChainHash::Phase phase = Spread.Current();
    uint32_t spread = Spread.Of(bytes, phase);
    const Walk walk = WalkChain(bytes, spread);
    if (walk.found != kNone) {
        BookWalk(phase, walk.wasted);
        return walk.found;
    }

    if (!ReserveOneMore(bytes.size())) return kNone;
    if (BookWalk(phase, walk.wasted)) spread = Spread.Of(bytes);

    const int32_t index = ItemCount;
    const RecordPlace place = Texts.append(bytes, index);
    Directory.put(index, place, Texts.FloorBlock());
    Buckets.Push(Texts.At(place).next, Texts.HandleOf(place, index), spread);
    ItemCount = index + 1;
    return index;
}

// A null reference to a string (not a null handle, which is the empty
// string) is a caller's error: it changes nothing and finds nothing.
int32_t STDMETHODCALLTYPE cTermhoard::Add(const BSTR* text) {
    return text == nullptr ? kNone : Insert(com::Bytes(*text));
}

void STDMETHODCALLTYPE cTermhoard::Clear() {
    Buckets.zero();
    Texts.rewind();
    ItemCount = 0;
}

int32_t STDMETHODCALLTYPE cTermhoard::Contains(const BSTR* text) {
    // Through the bag's own slot, as a client would ask.
    iTermhoard* self = this;
    return self->Find(text) == kNone ? 0 : -1;
}

int32_t STDMETHODCALLTYPE cTermhoard::Count() { return ItemCount; }

int32_t STDMETHODCALLTYPE cTermhoard::Find(const BSTR* text) {
    return text == nullptr ? kNone : Locate(com::Bytes(*text));
}

BSTR STDMETHODCALLTYPE cTermhoard::Item(const int32_t* index) {
    if (index == nullptr) return nullptr;
    const int32_t k = *index;
    if (k < 0 || k >= ItemCount) return nullptr;
    BSTR copy;
    com::CopyBytes(TextAt(k), copy);  // null when out of memory
    return copy;
}

int32_t STDMETHODCALLTYPE cTermhoard::AddBytes(const void* bytes, int32_t length) {
    std::string_view text;
    return CallersBytes(bytes, length, text) ? Insert(text) : kNone;
}

int32_t STDMETHODCALLTYPE cTermhoard::FindBytes(const void* bytes, int32_t length) {
    std::string_view text;
    return CallersBytes(bytes, length, text) ? Locate(text) : kNone;
}

int32_t STDMETHODCALLTYPE cTermhoard::ContainsBytes(const void* bytes, int32_t length) {
    // Through the bag's own slot, as Contains does.
    iTermhoard2* self = this;
    return self->FindBytes(bytes, length) == kNone ? 0 : -1;
}

int32_t STDMETHODCALLTYPE cTermhoard::ItemBytes(int32_t index, const void** bytes, int32_t* length) {
    if (bytes == nullptr || length == nullptr) return 0;
    // Unsigned, one compare rules out the negative indices as well.
    if (__builtin_expect(static_cast<uint32_t>(index) >= static_cast<uint32_t>(ItemCount), 0)) {
        *bytes = nullptr;
        *length = 0;
        return 0;
    }
    const TextRecord& record = Texts.At(Directory.PlaceOf(index));
    // The packed form, nearly every string's, reads straight through.
    if (__builtin_expect(record.Packed(), 1)) {
        *bytes = record.PackedBytes();
        *length = static_cast<int32_t>(record.Field());
    } else {
        *bytes = record.Bytes();
        *length = static_cast<int32_t>(record.Length());
    }
    return -1;
}


// Each string goes to the same Insert as AddBytes, so an answer is what the
// single call would give; the first one out of memory ends the batch.
int32_t STDMETHODCALLTYPE cTermhoard::AddMany(const void* bytes, const int32_t* lengths, int32_t count,
                                              int32_t* indices) {
    const CallersBatch batch(bytes, lengths, count, indices);
    if (!batch.Valid()) return kNone;
    return batch.AnswerUntil([this](std::string_view text) { return Insert(text); }, kNone);
}

int32_t STDMETHODCALLTYPE cTermhoard::FindMany(const void* bytes, const int32_t* lengths, int32_t count,
                                               int32_t* indices) {
    const CallersBatch batch(bytes, lengths, count, indices);
    if (!batch.Valid()) return kNone;
    return batch.AnswerEach([this](std::string_view text) { return Locate(text); });
}
