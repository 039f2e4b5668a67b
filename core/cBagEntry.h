// One stored string of a bag, with its hash and the index of the next entry
// of its bucket chain. The entry checks and computes nothing; the bag that
// owns it gives the fields their meaning.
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
    std::string_view TextBytes() const { return com::Bytes(Text); }
    // Takes ownership of a handle the bag has already copied.
    void AdoptText(BSTR text);
    // Back to the fresh state, freeing the text.
    void Reset();

    // Entries live in slabs (EntrySlab); one made on its own gets a slab of one.
    static cBagEntry* Allocate();

private:
    friend com::ObjectBase<cBagEntry, iBagEntry>;
    friend class EntrySlab;
    ~cBagEntry();
    static void Dispose(cBagEntry* entry);

    int32_t Hash = 0;
    BSTR Text = nullptr;
    int32_t NextIndex = 0;
};
