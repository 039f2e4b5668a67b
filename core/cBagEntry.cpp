#include "core/cBagEntry.h"

#include "core/EntrySlab.h"

BSTR STDMETHODCALLTYPE cBagEntry::get_Text() {
    BSTR copy;
    com::CopyBytes(TextBytes(), copy);  // null when empty or out of memory
    return copy;
}

void STDMETHODCALLTYPE cBagEntry::put_Text(BSTR text) {
    BSTR copy;
    // Without memory for the copy the old text stays: nothing is lost.
    if (com::CopyBytes(com::Bytes(text), copy)) AdoptText(copy);
}

void cBagEntry::AdoptText(BSTR text) {
    com::FreeString(Text);
    Text = text;
}

void cBagEntry::Reset() {
    AdoptText(nullptr);
    Hash = 0;
    NextIndex = 0;
}

cBagEntry::~cBagEntry() { com::FreeString(Text); }

cBagEntry* cBagEntry::Allocate() {
    EntrySlab* slab = EntrySlab::Make(1);
    return slab == nullptr ? nullptr : slab->Entry(0);
}

void cBagEntry::Dispose(cBagEntry* entry) {
    EntrySlab* slab = EntrySlab::Of(entry);
    entry->~cBagEntry();
    slab->EntryGone();
}
