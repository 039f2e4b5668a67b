// cTermhoard: an insertion-ordered bag of distinct byte strings.
//
// Layout
//   Entries[0 .. TableSize]     one cBagEntry per slot, always (TableSize + 1
//                               slots). Slot i < ItemCount holds the i-th
//                               distinct string in first-insertion order; every
//                               slot from ItemCount up is a fresh entry (hash 0,
//                               no text, next 0) waiting to be filled, so an Add
//                               never makes an object.
//   Buckets[0 .. TableSize - 1] chain heads as entry index + 1; 0 is an empty
//                               bucket, so a zeroed array is an empty table.
//   ItemCount, TableSize        0 <= ItemCount <= TableSize, TableSize a rung of
//                               the ladder (53 at first).
//
// Chains are threaded through the entries: bucket b = Hash MOD TableSize holds
// its highest index, each entry's NextIndex names the next lower index of the
// same bucket, and the lowest ends the chain with -1. Every stored entry lies
// on exactly the chain of its own bucket; the stored Hash is HashText of the
// Text, so lookups compare hashes before bytes and growth relinks the chains
// from the stored hashes without reading a byte.
//
// Fresh entries come in bulk: Resize makes the new slots' entries as one slab
// (EntrySlab), and Clear renews them a slab at a time; Entries finds a slot's
// entry through its slab (EntryTable). Each entry is still an object with its
// own count, destroyed when the bag lets it go. Buckets are found with a
// reciprocal of TableSize instead of a division (BucketDivisor).
//
// Beside each bucket a byte of marks records one of eight bits of the hash of
// every string on its chain, so most lookups of an absent string end on that
// byte, a table a quarter the size of Buckets, without reading an entry or a
// chain head.
//
// The table grows one rung when a new string arrives while ItemCount equals
// TableSize; indices never change and capacity never shrinks. Everything a
// change needs (the copy of the bytes, new arrays, fresh entries) is allocated
// before anything is changed, so an Add that runs out of memory leaves the bag
// exactly as it was and answers -1.
#pragma once

#include "abi/Block.h"
#include "abi/ObjectBase.h"
#include "core/BucketDivisor.h"
#include "core/EntryTable.h"
#include "core/cBagEntry.h"
#include "termhoard.h"

#include <cstdint>
#include <string_view>

class cTermhoard final : public com::ObjectBase<cTermhoard, iTermhoard> {
public:
    static constexpr int32_t kNone = -1;

    static const GUID& PrimaryId() { return IID_iTermhoard; }

    int32_t STDMETHODCALLTYPE Add(const BSTR* text) override;
    void STDMETHODCALLTYPE Clear() override;
    int32_t STDMETHODCALLTYPE Contains(const BSTR* text) override;
    int32_t STDMETHODCALLTYPE Count() override;
    int32_t STDMETHODCALLTYPE Find(const BSTR* text) override;
    BSTR STDMETHODCALLTYPE Item(const int32_t* index) override;

private:
    friend com::ObjectBase<cTermhoard, iTermhoard>;
    friend class BagInspector;  // tests read the layout to check its invariants

    ~cTermhoard();

    bool Create();
    bool Resize(int32_t& n);
    int32_t Insert(const BSTR* text);
    int32_t Walk(std::string_view text, int32_t hash) const;
    uint32_t BucketOf(int32_t hash) const { return Divisor.Remainder(static_cast<uint32_t>(hash)); }
    // One of eight bits, picked by the top bits of the hash times an odd
    // constant: every bit of the hash counts (the hash of a short text leaves
    // its own high bits nearly constant).
    static uint8_t MarkOf(int32_t hash) {
        return static_cast<uint8_t>(1u << ((static_cast<uint32_t>(hash) * 0x9E3779B1u) >> 29));
    }
    void RebuildChains();

    EntryTable Entries;
    com::Block<int32_t> Buckets;
    com::Block<uint8_t> Marks;  // per bucket, the MarkOf bits of its strings
    int32_t ItemCount = 0;
    int32_t TableSize = 0;
    BucketDivisor Divisor;  // of TableSize, for BucketOf
};
