// An entry: a stored text with its hash and the index of the next entry of
// its chain, through the six accessors of iBagEntry. The entry checks and
// computes nothing; whoever holds it gives the fields their meaning. The bag
// keeps its strings in records of its own and holds no entries.
#pragma once

#include "abi/ObjectBase.h"
#include "abi/StringHandle.h"
#include "entry/EntryIds.h"
#include "entry/iBagEntry.h"

#include <cstdint>

class cBagEntry final : public com::ObjectBase<cBagEntry, iBagEntry> {
public:
    static const GUID& PrimaryId() { return IID_iBagEntry; }

    int32_t STDMETHODCALLTYPE get_Hash() override { return Hash; }
    void STDMETHODCALLTYPE put_Hash(int32_t value) override { Hash = value; }
    BSTR STDMETHODCALLTYPE get_Text() override;
    void STDMETHODCALLTYPE put_Text(BSTR text) override;
    int32_t STDMETHODCALLTYPE get_NextIndex() override { return NextIndex; }
    void STDMETHODCALLTYPE put_NextIndex(int32_t value) override { NextIndex = value; }

private:
    friend com::ObjectBase<cBagEntry, iBagEntry>;
    ~cBagEntry();

    int32_t Hash = 0;
    BSTR Text = nullptr;  // owned; null is the empty text
    int32_t NextIndex = 0;
};
