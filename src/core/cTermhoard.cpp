#include "core/cTermhoard.h"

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
    BucketIndex buckets;
    if (!buckets.Allocate(newSize)) return false;
    // The never-used fresh entry at the old top slot is replaced too.
    EntryTable::Slab* fresh = EntryTable::Slab::Make(newSize + 1 - oldSize);
    if (fresh == nullptr) return false;

    // From here on nothing can fail.
    Entries.Grow(fresh, oldSize);
    Buckets.swap(buckets);
    TableSize = capacity;
    RebuildChains();
    n = capacity;
    return true;
}

void cTermhoard::Link(TextRecord& record, cBagEntry& entry) {
    const TextRecord* below = Buckets.Push(record);
    entry.put_NextIndex(below == nullptr ? kNone : below->index);
}

void cTermhoard::RebuildChains() {
    Texts.ForEach([this](TextRecord& record) { Link(record, *Entries[static_cast<uint32_t>(record.index)]); });
}

int32_t cTermhoard::Insert(std::string_view bytes) {
    // A present string needs only the spread; HashText is for a new one, whose
    // bytes are still in the cache then.
    const uint32_t spread = SpreadOf(bytes);
    const int32_t found = Walk(bytes, spread, NoVisit);
    if (found != kNone) return found;

    // Room for the record first, then the table, so that a failure of either
    // changes nothing.
    if (!Texts.Reserve(bytes.size())) return kNone;
    if (ItemCount >= TableSize) {
        int32_t n = ItemCount + 1;
        if (!Resize(n)) {
            Texts.Unreserve();
            return kNone;
        }
    }

    const int32_t index = ItemCount;
    TextRecord* record = Texts.Append(bytes, spread, index);
    cBagEntry* entry = Entries[static_cast<uint32_t>(index)];
    entry->put_Hash(HashText(bytes));
    entry->LendText(record->Bytes());  // the record outlives the entry's use of it
    Link(*record, *entry);
    ItemCount = index + 1;
    return index;
}

// A null reference to a string (not a null handle, which is the empty
// string) is a caller's error: it changes nothing and finds nothing.
int32_t STDMETHODCALLTYPE cTermhoard::Add(const BSTR* text) {
    return text == nullptr ? kNone : Insert(com::Bytes(*text));
}

void STDMETHODCALLTYPE cTermhoard::Clear() {
    Entries.Renew(static_cast<uint32_t>(ItemCount));  // before the records their texts point into
    Buckets.Zero();
    Texts.ReleaseAll();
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
    return Locate(com::Bytes(*text), NoVisit);
}

BSTR STDMETHODCALLTYPE cTermhoard::Item(const int32_t* index) {
    if (index == nullptr) return nullptr;
    const int32_t k = *index;
    if (k < 0 || k >= ItemCount) return nullptr;
    BSTR copy;
    com::CopyBytes(TextAt(k), copy);  // null when out of memory
    return copy;
}

std::string_view cTermhoard::TextAt(int32_t index) const { return Entries[static_cast<uint32_t>(index)]->TextBytes(); }

namespace {

// The caller's bytes as a string, or false for a caller's error: a negative
// length, or no bytes for a positive one. Length 0 is the empty string
// whatever bytes is.
bool CallersBytes(const void* bytes, int32_t length, std::string_view& text) {
    if (length < 0 || (bytes == nullptr && length > 0)) return false;
    text = length == 0 ? std::string_view() : std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(length));
    return true;
}

}  // namespace

int32_t STDMETHODCALLTYPE cTermhoard::AddBytes(const void* bytes, int32_t length) {
    std::string_view text;
    return CallersBytes(bytes, length, text) ? Insert(text) : kNone;
}

int32_t STDMETHODCALLTYPE cTermhoard::FindBytes(const void* bytes, int32_t length) {
    std::string_view text;
    return CallersBytes(bytes, length, text) ? Locate(text, NoVisit) : kNone;
}

int32_t STDMETHODCALLTYPE cTermhoard::ContainsBytes(const void* bytes, int32_t length) {
    // Through the bag's own slot, as Contains does.
    iTermhoard2* self = this;
    return self->FindBytes(bytes, length) == kNone ? 0 : -1;
}

int32_t STDMETHODCALLTYPE cTermhoard::ItemBytes(int32_t index, const void** bytes, int32_t* length) {
    if (bytes == nullptr || length == nullptr) return 0;
    if (index < 0 || index >= ItemCount) {
        *bytes = nullptr;
        *length = 0;
        return 0;
    }
    const std::string_view text = TextAt(index);
    *bytes = text.data();
    *length = static_cast<int32_t>(text.size());
    return -1;
}

cTermhoard::~cTermhoard() {
    Buckets.Release();
    Entries.ReleaseAll();  // lowest slot first, before the records they point into
    Texts.ReleaseAll();
}
