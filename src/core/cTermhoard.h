// cTermhoard: an insertion-ordered bag of distinct byte strings.
//
// Layout
//   Entries[0 .. TableSize]   one cBagEntry per slot, always (TableSize + 1
//                             slots). Slot i < ItemCount holds the i-th
//                             distinct string in first-insertion order: its
//                             Hash is HashText of its bytes, its Text the
//                             bytes of record i, lent by the bag, and its
//                             NextIndex the index of the next record on its
//                             chain (-1 at the end). Every slot from
//                             ItemCount up is a fresh entry (hash 0, no text,
//                             next 0) waiting to be filled, so an Add never
//                             makes an object.
//   Texts                     record i (TextArena) for each stored index i,
//                             in index order: next record on the chain,
//                             SpreadOf the bytes, i, the length and the bytes.
//   Buckets                   TableSize buckets (BucketIndex): per bucket
//                             the record that heads its chain, or null, and
//                             a byte of marks, one of eight bits of the
//                             spread of every string on its chain or-ed
//                             together. A zeroed index is an empty table.
//   ItemCount, TableSize      0 <= ItemCount <= TableSize, TableSize a rung of
//                             the ladder (53 at first).
//
// A string's bucket is picked by its spread, a second hash of its bytes
// (core/HashText.h), the only hash a lookup computes: HashText gives
// keys that differ only in their last bytes (numbers, zero-padded ids, paths
// with a numeric tail) few distinct values, the spread does not.
//
// Chains: bucket b heads the records whose spread falls in b, highest index
// first; each record's next names the record of the next lower index on the
// same chain, and the entries' NextIndex mirror those links. Every stored
// string lies on exactly the chain of its own bucket. A lookup reads the
// mark, then the head record, where the spread is compared before the bytes;
// entries are not read at all, so a hit at the head costs two dependent
// cache misses (bucket, record). Growth relinks the chains from the stored
// spreads, walking the records in index order, without reading a byte.
//
// Keys crafted to collide under the spread still share a chain; a lookup
// then compares bytes with each of them. The spread is fixed, not seeded.
//
// Fresh entries come in bulk: Resize makes the new slots' entries as one slab
// (EntrySlab), and Clear renews them a slab at a time; Entries finds a slot's
// entry through its slab (EntryTable). Each entry is still an object with its
// own count, destroyed when the bag lets it go; Clear and destruction free
// the records a block at a time.
//
// The table grows one rung when a new string arrives while ItemCount equals
// TableSize; indices never change and capacity never shrinks. Everything a
// change needs (room for the record, new arrays, fresh entries) is allocated
// before anything is changed, so an Add that runs out of memory leaves the bag
// exactly as it was and answers -1.
#pragma once

#include "abi/ObjectBase.h"
#include "core/BucketIndex.h"
#include "core/EntryTable.h"
#include "core/HashText.h"
#include "core/SameBytes.h"
#include "core/TextArena.h"
#include "core/cBagEntry.h"
#include "termhoard.h"

#include <cstdint>
#include <string_view>

class cTermhoard final : public com::ObjectBase<cTermhoard, iTermhoard2> {
public:
    static constexpr int32_t kNone = -1;

    static const GUID& PrimaryId() { return IID_iTermhoard2; }
    // The bytes face extends the handle face in one slot table: either id
    // answers the same pointer.
    static bool IsPrimaryId(REFIID riid) { return com::SameId(riid, IID_iTermhoard2) || com::SameId(riid, IID_iTermhoard); }

    int32_t STDMETHODCALLTYPE Add(const BSTR* text) override;
    void STDMETHODCALLTYPE Clear() override;
    int32_t STDMETHODCALLTYPE Contains(const BSTR* text) override;
    int32_t STDMETHODCALLTYPE Count() override;
    int32_t STDMETHODCALLTYPE Find(const BSTR* text) override;
    BSTR STDMETHODCALLTYPE Item(const int32_t* index) override;
    int32_t STDMETHODCALLTYPE AddBytes(const void* bytes, int32_t length) override;
    int32_t STDMETHODCALLTYPE FindBytes(const void* bytes, int32_t length) override;
    int32_t STDMETHODCALLTYPE ContainsBytes(const void* bytes, int32_t length) override;
    int32_t STDMETHODCALLTYPE ItemBytes(int32_t index, const void** bytes, int32_t* length) override;

private:
    friend com::ObjectBase<cTermhoard, iTermhoard2>;
    friend class BagInspector;  // tests read the layout to check its invariants
    friend class ChainCensus;   // the benchmark counts the entries a lookup visits

    ~cTermhoard();

    bool Create();
    bool Resize(int32_t& n);
    int32_t Insert(std::string_view bytes);
    // The bytes of the string at index, 0 <= index < ItemCount, in the bag's
    // own memory.
    std::string_view TextAt(int32_t index) const;
    // The chain walk; visit(i) is told of every record it reads.
    template <class Visit>
    int32_t Walk(std::string_view text, uint32_t spread, Visit visit) const;
    template <class Visit>
    int32_t Locate(std::string_view text, Visit visit) const { return Walk(text, SpreadOf(text), visit); }
    static void NoVisit(int32_t) {}
    // Puts the record at the head of its bucket's chain, and its entry's
    // NextIndex in step.
    void Link(TextRecord& record, cBagEntry& entry);
    void RebuildChains();

    EntryTable Entries;
    TextArena Texts;
    BucketIndex Buckets;
    int32_t ItemCount = 0;
    int32_t TableSize = 0;
};

template <class Visit>
[[gnu::always_inline]] inline int32_t cTermhoard::Walk(std::string_view text, uint32_t spread, Visit visit) const {
    for (const TextRecord* record = Buckets.ChainOf(spread); record != nullptr; record = record->next) {
        visit(record->index);
        if (record->spread == spread && SameBytes(record->Text(), text)) return record->index;
    }
    return kNone;
}
