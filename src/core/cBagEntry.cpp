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
    if (!com::CopyBytes(com::Bytes(text), copy)) return;
    DropText();
    Text = reinterpret_cast<uintptr_t>(copy);  // owned from now on
}

void cBagEntry::LendText(const char* bytes) {
    DropText();
    Text = reinterpret_cast<uintptr_t>(bytes) | kLent;
}

void cBagEntry::DropText() {
    if (Text != 0 && (Text & kLent) == 0) com::FreeString(reinterpret_cast<BSTR>(Text));
    Text = 0;
}

void cBagEntry::Reset() {
    DropText();
    Hash = 0;
    NextIndex = 0;
}

cBagEntry::~cBagEntry() { DropText(); }

cBagEntry* cBagEntry::Allocate() {
    EntrySlab<cBagEntry>* slab = EntrySlab<cBagEntry>::Make(1);
    return slab == nullptr ? nullptr : slab->At(0);
}

void cBagEntry::Dispose(cBagEntry* entry) {
    EntrySlab<cBagEntry>* slab = EntrySlab<cBagEntry>::Of(entry);
    entry->~cBagEntry();
    slab->EntryGone();
}
