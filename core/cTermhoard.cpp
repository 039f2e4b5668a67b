#include "core/cTermhoard.h"

#include "core/HashText.h"
#include "core/Primes.h"

namespace {

// Releases the entries in slots [from, to) of a block that owns them.
void ReleaseRange(com::Block<cBagEntry*>& entries, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) {
        cBagEntry* entry = entries[i];
        entries[i] = nullptr;
        if (entry != nullptr) entry->Release();
    }
}

// Fills slots [from, to) with fresh entries; on failure releases those it made.
bool FillFresh(com::Block<cBagEntry*>& entries, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) {
        entries[i] = cBagEntry::MakeUnconstructed();
        if (entries[i] == nullptr) {
            ReleaseRange(entries, from, i);
            return false;
        }
    }
    return true;
}

}  // namespace

bool cTermhoard::Create() {
    FillPrimes();
    int32_t n = 0;
    return Resize(n);
}

bool cTermhoard::Resize(int32_t& n) {
    const int32_t capacity = ChooseCapacity(n);
    const auto oldSize = static_cast<uint32_t>(TableSize);
    const auto newSize = static_cast<uint32_t>(capacity);

    com::Block<int32_t> buckets;
    com::Block<cBagEntry*> entries;
    if (!buckets.allocate(newSize) || !entries.allocate(newSize + 1)) return false;
    // The never-used fresh entry at the old top slot is replaced too.
    if (!FillFresh(entries, oldSize, newSize + 1)) return false;

    // From here on nothing can fail.
    for (uint32_t i = 0; i < oldSize; ++i) entries[i] = Entries[i];
    if (Entries.length() != 0) ReleaseRange(Entries, oldSize, oldSize + 1);
    Entries.swap(entries);
    Buckets.swap(buckets);
    TableSize = capacity;
    RebuildChains();
    n = capacity;
    return true;
}

void cTermhoard::RebuildChains() {
    for (int32_t i = 0; i < ItemCount; ++i) {
        cBagEntry* entry = Entries[i];
        int32_t& head = Buckets[BucketOf(entry->get_Hash())];
        entry->put_NextIndex(head - 1);
        head = i + 1;
    }
}

int32_t cTermhoard::Walk(std::string_view text, int32_t hash) const {
    for (int32_t i = Buckets[BucketOf(hash)] - 1; i >= 0;) {
        cBagEntry* entry = Entries[i];
        if (entry->get_Hash() == hash && entry->TextBytes() == text) return i;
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
    int32_t& head = Buckets[BucketOf(hash)];
    cBagEntry* entry = Entries[index];
    entry->put_Hash(hash);
    entry->AdoptText(copy.release());  // the entry owns the copy from now on
    entry->put_NextIndex(head - 1);
    ItemCount = index + 1;
    head = index + 1;
    return index;
}

int32_t STDMETHODCALLTYPE cTermhoard::Add(const BSTR* text) { return Insert(text); }

void STDMETHODCALLTYPE cTermhoard::Clear() {
    for (int32_t i = ItemCount; i >= 0; --i) {
        cBagEntry* fresh = cBagEntry::MakeUnconstructed();
        if (fresh == nullptr) {
            // Without memory for a new entry the old one is made fresh instead.
            Entries[i]->Reset();
            continue;
        }
        Entries[i]->Release();
        Entries[i] = fresh;
    }
    for (int32_t b = TableSize - 1; b >= 0; --b) Buckets[b] = 0;
    ItemCount = 0;
}

int32_t STDMETHODCALLTYPE cTermhoard::Contains(const BSTR* text) {
    // Through the bag's own slot, as a client would ask.
    iTermhoard* self = this;
    return self->Find(text) == kNone ? 0 : -1;
}

int32_t STDMETHODCALLTYPE cTermhoard::Count() { return ItemCount; }

int32_t STDMETHODCALLTYPE cTermhoard::Find(const BSTR* text) {
    const std::string_view bytes = com::Bytes(*text);
    return Walk(bytes, HashText(bytes));
}

BSTR STDMETHODCALLTYPE cTermhoard::Item(const int32_t* index) {
    const int32_t k = *index;
    if (k < 0 || k >= ItemCount) return nullptr;
    BSTR copy;
    com::CopyBytes(Entries[k]->TextBytes(), copy);  // null when out of memory
    return copy;
}

void cTermhoard::ReleaseEntries() {
    // Lowest index first, each slot emptied before its entry goes.
    ReleaseRange(Entries, 0, Entries.length());
    Entries.reset();
}

cTermhoard::~cTermhoard() {
    Buckets.reset();
    ReleaseEntries();
}
