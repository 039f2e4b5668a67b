// One stored string of a bag, with its hash and the index of the next entry
// of its bucket chain. The entry checks and computes nothing; the bag that
// owns it gives the fields their meaning.
//
// The text is either a string handle the entry owns (what Text set stores)
// or bytes its bag lends it from the bag's own records, which outlive the
// entry's use of them; either way the length sits just before the bytes.
#pragma once

#include "core/EntryIds.h"
#include "abi/ObjectBase.h"
#include "abi/StringHandle.h"
#include "core/iBagEntry.h"

#include <cstdint>
#include <string_view>

class cBagEntry final : public com::ObjectBase<cBagEntry, iBagEntry> {
public:
    static const GUID& PrimaryId() { return IID_iBagEntry; }

    int32_t STDMETHODCALLTYPE get_Hash() override { return Hash; }
    void STDMETHODCALLTYPE put_Hash(int32_t value) override { Hash = value; }
    BSTR STDMETHODCALLTYPE get_Text() override;
    void STDMETHODCALLTYPE put_Text(BSTR text) override;
    int32_t STDMETHODCALLTYPE get_NextIndex() override { return NextIndex; }
    void STDMETHODCALLTYPE put_NextIndex(int32_t value) override { NextIndex = value; }

    // For the bag, which compares the bytes in place instead of copying them.
    std::string_view TextBytes() const { return com::Bytes(reinterpret_cast<BSTR>(Text & ~kLent)); }
    // Points the entry at bytes the bag keeps (a 32-bit length just before
    // them) until it resets or releases the entry.
    void LendText(const char* bytes);
    // Back to the fresh state, freeing the text if the entry owns it.
    void Reset();

    // Entries live in slabs (EntrySlab); one made on its own gets a slab of one.
    static cBagEntry* Allocate();

private:
    friend com::ObjectBase<cBagEntry, iBagEntry>;
    ~cBagEntry();
    static void Dispose(cBagEntry* entry);
    void DropText();

    // Bit 0 of Text marks lent bytes: handles and records are both aligned,
    // so the mark costs no field of its own.
    static constexpr uintptr_t kLent = 1;

    int32_t Hash = 0;
    uintptr_t Text = 0;  // an owned handle, or lent bytes | kLent; 0 is the empty text
    int32_t NextIndex = 0;
};
