#include "core/cTermhoard.h"

#include "core/HashText.h"
#include "core/Primes.h"

bool cTermhoard::Create() {
    FillPrimes();
    int32_t n = 0;
    return Resize(n);
}

bool cTermhoard::Resize(int32_t& n) {
    const int32_t capacity = ChooseCapacity(n);
    const auto oldSize = static_cast<uint32_t>(TableSize);
    const auto newSize = static_cast<uint32_t>(capacity);

    if (!Entries.CanGrow()) return false;
    com::Block<int32_t> buckets;
    com::Block<uint8_t> marks;
    if (!buckets.allocate(newSize) || !marks.allocate(newSize)) return false;
    // The never-used fresh entry at the old top slot is replaced too.
    EntrySlab* fresh = EntrySlab::Make(newSize + 1 - oldSize);
    if (fresh == nullptr) return false;

    // From here on nothing can fail.
    Entries.Grow(fresh, oldSize);
    Buckets.swap(buckets);
    Marks.swap(marks);
    TableSize = capacity;
    Divisor = BucketDivisor(newSize);
    RebuildChains();
    n = capacity;
    return true;
}

void cTermhoard::RebuildChains() {
    for (int32_t i = 0; i < ItemCount; ++i) {
        cBagEntry* entry = Entries[static_cast<uint32_t>(i)];
        const int32_t hash = entry->get_Hash();
        const uint32_t b = BucketOf(hash);
        entry->put_NextIndex(Buckets[b] - 1);
        Buckets[b] = i + 1;
        Marks[b] |= MarkOf(hash);
    }
}

[[gnu::always_inline]] inline int32_t cTermhoard::Walk(std::string_view text, int32_t hash) const {
    const uint32_t b = BucketOf(hash);
    if ((Marks[b] & MarkOf(hash)) == 0) return kNone;
    for (int32_t i = Buckets[b] - 1; i >= 0;) {
        cBagEntry* entry = Entries[static_cast<uint32_t>(i)];
        if (entry->get_Hash() == hash && com::SameBytes(entry->TextBytes(), text)) return i;
        i = entry->get_NextIndex();
    }
    return kNone;
}

int32_t cTermhoard::Insert(const BSTR* text) {
    const std::string_view bytes = com::Bytes(*text);
    const int32_t hash = HashText(bytes);
    const int32_t found = Walk(bytes, hash);
    if (found != kNone) return found;

    // The entry's copy is made first so that a failure changes nothing.
    com::UniqueString copy;
    if (!com::CopyBytes(bytes, *copy.put())) return kNone;
    if (ItemCount >= TableSize) {
        int32_t n = ItemCount + 1;
        if (!Resize(n)) return kNone;
    }

    const int32_t index = ItemCount;
    const uint32_t b = BucketOf(hash);
    int32_t& head = Buckets[b];
    Marks[b] |= MarkOf(hash);
    cBagEntry* entry = Entries[static_cast<uint32_t>(index)];
    entry->put_Hash(hash);
    entry->AdoptText(copy.release());  // the entry owns the copy from now on
    entry->put_NextIndex(head - 1);
    ItemCount = index + 1;
    head = index + 1;
    return index;
}

// A null reference to a string (not a null handle, which is the empty
// string) is a caller's error: it changes nothing and finds nothing.
int32_t STDMETHODCALLTYPE cTermhoard::Add(const BSTR* text) { return text == nullptr ? kNone : Insert(text); }

void STDMETHODCALLTYPE cTermhoard::Clear() {
    Entries.Renew(static_cast<uint32_t>(ItemCount));
    Buckets.zero();
    Marks.zero();
    ItemCount = 0;
}

int32_t STDMETHODCALLTYPE cTermhoard::Contains(const BSTR* text) {
    // Through the bag's own slot, as a client would ask.
    iTermhoard* self = this;
    return self->Find(text) == kNone ? 0 : -1;
}

int32_t STDMETHODCALLTYPE cTermhoard::Count() { return ItemCount; }

int32_t STDMETHODCALLTYPE cTermhoard::Find(const BSTR* text) {
    if (text == nullptr) return kNone;
    const std::string_view bytes = com::Bytes(*text);
    return Walk(bytes, HashText(bytes));
}

BSTR STDMETHODCALLTYPE cTermhoard::Item(const int32_t* index) {
    if (index == nullptr) return nullptr;
    const int32_t k = *index;
    if (k < 0 || k >= ItemCount) return nullptr;
    BSTR copy;
    com::CopyBytes(Entries[static_cast<uint32_t>(k)]->TextBytes(), copy);  // null when out of memory
    return copy;
}

cTermhoard::~cTermhoard() {
    Buckets.reset();
    Marks.reset();
    Entries.ReleaseAll();  // lowest slot first
}
