#include "entry/cBagEntry.h"

BSTR STDMETHODCALLTYPE cBagEntry::get_Text() {
    BSTR copy;
    com::CopyBytes(com::Bytes(Text), copy);  // null when empty or out of memory
    return copy;
}

void STDMETHODCALLTYPE cBagEntry::put_Text(BSTR text) {
    BSTR copy;
    // Without memory for the copy the old text stays: nothing is lost.
    if (!com::CopyBytes(com::Bytes(text), copy)) return;
    com::FreeString(Text);
    Text = copy;
}

cBagEntry::~cBagEntry() { com::FreeString(Text); }
