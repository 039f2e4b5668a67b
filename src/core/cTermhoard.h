// cTermhoard: an insertion-ordered bag of distinct byte strings.
//
// Layout (the same on 32-bit and 64-bit processes)
//   Texts            one record per stored string (TextArena): the handle of
//                    the next record on its chain, its length and index
//                    packed in one word, and its bytes, padded to 4; 8 bytes
//                    and the bytes for strings under 255 bytes and indices
//                    below 2^24, 16 and the bytes for the others. Records
//                    never move; long strings get blocks of their own.
//   Directory        a 2-byte slot per stored index (4 bytes in the pages
//                    whose records spread over more blocks: long strings),
//                    in pages of 1024 that come as the count grows
//                    (RecordDirectory): where record i lies, for Item, for
//                    index handles and for relinking the chains in index
//                    order, found by shift and mask.
//   Buckets          TableSize buckets (BucketIndex): per bucket the 4-byte
//                    handle of the record that heads its chain, or none, and
//                    a byte of marks, one of eight bits of the spread of
//                    every string on its chain or-ed together. A zeroed index
//                    is an empty table.
//   Spread           the chain hash of the bytes (ChainHash): the unkeyed
//                    spread, or once a flood was seen, a keyed hash under
//                    this bag's own random key. It picks bucket and mark.
//   Budget           what the walks on the unkeyed spread may still waste
//                    (WalkBudget); spent, it moves the bag to the keyed hash.
//   ItemCount,       0 <= ItemCount <= TableSize, TableSize a rung of the
//   TableSize        ladder (53 at first).
// A record handle (RecordHandle.h) is its block and offset for the records
// of the first 2^17 blocks (8 GiB of regular blocks, and the long strings'
// own blocks among them; in a 32-bit process its address instead), its
// index beyond them; a directory slot is a block and offset relative to its
// page. Neither sets a limit of its own: the count stops
// at 2^31 - 1 strings, since indices are signed 32-bit (the Add of one more
// answers -1), and the bytes at what memory holds, in a 64-bit process too.
//
// Invariants: records 0 .. ItemCount - 1 hold distinct strings, record i the
// i-th in first-insertion order, and directory slot i names it; each lies on
// exactly the chain of the bucket its spread picks, chains run from the
// highest index down and end in none, and every bucket's marks cover the
// spreads on its chain.
//
// A lookup reads the mark, the bucket and the record that holds the bytes,
// and in a 64-bit process the table of blocks, which stays in cache, so a
// hit at the head of its chain costs two dependent cache misses. The spread
// is recomputed from the bytes when growth relinks, rather than stored: the
// bytes of a short string share the record's cache line, and the record
// stays short. A keyed switch rebuilds the chains in place the same way,
// allocating nothing. Both relink through the directory in index order. An
// Add of a new string that finds room in the current block, the directory's
// page and the table runs inline; getting a block, a page or a larger table
// is out of line, once in many strings.
//
// Every walk, of Add and of the lookups of either face, books the records
// it read in vain with the budget, which bounds their waste over any run of
// calls (WalkBudget.h); a lookup that the marks end reads none and books
// nothing. A lookup can switch the bag as an Add can, since a
// flood of lookups walks chains that earlier Adds left below the bound just
// as long: without it, lookups aimed at the deepest records would each
// read as many as the adds left. An Add books its walk only once it has
// everything else it needs, so that an Add that fails for memory leaves the
// bag, its budget included, as it was.
//
// Lookups may run on many threads at once (no Add, Clear or destruction
// meanwhile), and one of them may switch the bag under the others. The
// switch is claimed by one caller (ChainHash's phase: unkeyed, switching,
// keyed); the claimant zeroes the bucket heads (the marks stay) and pushes
// every record again, oldest first, under the new key, which it publishes
// last. A chain link always names a record of lower index: the old links
// do, and so does each link the rebuild writes, since it names the record
// pushed onto that bucket before, an older one. A walk therefore visits
// strictly falling indices and ends within ItemCount records, whatever mix
// of old links, zeroed heads and new links it meets: it cannot loop. It may miss: a string
// already moved, or its bucket not yet refilled. A match is always right
// (records' bytes and indices never change while lookups run); so is a miss
// that the marks decide, since the switch only adds marks (BucketIndex.h);
// a miss on a chain counts only if the phase did not move during the walk,
// else the lookup waits for the phase to settle and walks again: once
// more, as a bag switches only once (again only after a claim that found
// no key, which moved nothing). Heads, marks and links, the words the
// rebuild writes, are shared words (SharedWord.h).
//
// The table grows one rung when a new string arrives while ItemCount equals
// TableSize; indices never change and capacity never shrinks: Clear zeroes
// the buckets and keeps the table, the directory's pages and the regular
// text blocks, which the next strings fill again; only the blocks of single
// strings longer than a regular block go. A bag that once held many strings
// thus keeps about the memory it had at its largest until it is destroyed,
// which frees everything. Everything a change needs (room for the record,
// a directory page, new buckets) is allocated before anything is changed, so
// an Add that runs out of memory leaves the bag exactly as it was and
// answers -1.
#pragma once

#include "abi/ObjectBase.h"
#include "core/BucketIndex.h"
#include "core/ChainHash.h"
#include "core/RecordHandle.h"
#include "core/RecordDirectory.h"
#include "core/SameBytes.h"
#include "core/SharedWord.h"
#include "core/TextArena.h"
#include "core/WalkBudget.h"
#include "termhoard.h"

#include <cstdint>
#include <string_view>

class cTermhoard final : public com::ObjectBase<cTermhoard, iTermhoard3> {
public:
    static constexpr int32_t kNone = -1;

    static const GUID& PrimaryId() { return IID_iTermhoard3; }
    // The batch face extends the bytes face, and that the handle face, in one
    // slot table: every one of their ids answers the same pointer.
    static bool IsPrimaryId(REFIID riid) {
        return com::SameId(riid, IID_iTermhoard3) || com::SameId(riid, IID_iTermhoard2) ||
               com::SameId(riid, IID_iTermhoard);
    }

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
    int32_t STDMETHODCALLTYPE AddMany(const void* bytes, const int32_t* lengths, int32_t count,
                                      int32_t* indices) override;
    int32_t STDMETHODCALLTYPE FindMany(const void* bytes, const int32_t* lengths, int32_t count,
                                       int32_t* indices) override;

private:
    friend com::ObjectBase<cTermhoard, iTermhoard3>;
    friend class BagInspector;  // tests read the layout to check its invariants

    struct Walk {
        int32_t found;       // the index of the equal string, or kNone
        std::size_t wasted;  // by the records read in vain, in WalkBudget's units
        bool ruledOut;       // by the bucket's marks, before any record was read
    };

    ~cTermhoard() = default;

    bool Create();
    // Moves the table to the first rung above requested; false, with nothing
    // changed, when its memory cannot be had.
    bool Resize(int32_t requested);
    // The find-or-insert of bytes: their index, kNone when out of memory.
    int32_t Insert(std::string_view bytes);
    // The index of the stored string equal to bytes, or kNone.
    int32_t Locate(std::string_view bytes);
    // The stored bytes at index (0 <= index < ItemCount), valid until Clear
    // or destruction.
    std::string_view TextAt(int32_t index) const { return Texts.At(Directory.PlaceOf(index)).Text(); }
    const TextRecord& RecordOf(RecordHandle handle) const {
        return IsLocated(handle) ? Texts.At(handle) : RecordOfIndex(IndexOf(handle));
    }
    // Out of line: only records past the located blocks have index handles,
    // and a walk that had the directory at hand for them would hold its
    // registers for every record.
    [[gnu::cold, gnu::noinline]] const TextRecord& RecordOfIndex(int32_t index) const {
        return Texts.At(Directory.PlaceOf(index));
    }
    Walk WalkChain(std::string_view bytes, uint32_t spread) const;
    // A lookup's walk again once a switch another thread makes has settled.
    [[gnu::cold, gnu::noinline]] int32_t LocateAfterSwitch(std::string_view bytes);
    // Gets everything one more string of length bytes needs; false, with
    // nothing changed, when it cannot be had. Inline while it needs nothing.
    bool ReserveOneMore(std::size_t length) {
        return (ItemCount < TableSize && Texts.Fits(length, ItemCount) &&
                Directory.Takes(ItemCount, Texts.CurrentBlock())) ||
               ReserveOneMoreElsewhere(length);
    }
    [[gnu::noinline]] bool ReserveOneMoreElsewhere(std::size_t length);
    // Links every record anew, oldest first, into zeroed buckets, each at
    // the bucket spreadOf(bytes) picks.
    template <class SpreadOf>
    void RebuildChains(SpreadOf spreadOf);
    static constexpr std::size_t kRelinkRun = 16;
    // Books a walk made in phase and, once the budget is spent, switches to
    // the keyed hash; true when the bag switched. A keyed bag has nothing
    // left to switch to and books nothing.
    bool BookWalk(ChainHash::Phase phase, std::size_t wasted);
    // Moves to the keyed hash and rebuilds the chains under it; false when
    // already keyed, switching on another thread, or no key can be had.
    // Out of line and cold: lookups stay as small as they were.
    [[gnu::cold, gnu::noinline]] bool SwitchToKeyedSpread();

    TextArena Texts;
    RecordDirectory Directory;
    BucketIndex Buckets;
    ChainHash Spread;
    WalkBudget Budget;
    int32_t ItemCount = 0;
    int32_t TableSize = 0;
};

[[gnu::always_inline]] inline cTermhoard::Walk cTermhoard::WalkChain(std::string_view bytes, uint32_t spread) const {
    std::size_t wasted = 0;
    // A packed record of the same length is told by its packed word, and
    // answers with the index it holds there.
    const uint32_t field = TextRecord::PackedField(bytes.size());
    const BucketIndex::Chain chain = Buckets.MarkedChainOf(spread);
    for (RecordHandle handle = chain.head; handle != kNoRecord;) {
        const TextRecord& record = RecordOf(handle);
        if (record.Field() == field) {
            const std::size_t same = SameLeadingBytes(record.PackedBytes(), bytes.data(), bytes.size());
            if (same == bytes.size()) return {record.PackedIndex(), wasted, false};
            wasted += same;
        } else if (record.LongOfLength(bytes.size())) {
            const std::size_t same = SameLeadingBytes(record.Bytes(), bytes.data(), bytes.size());
            if (same == bytes.size()) return {record.Index(), wasted, false};
            wasted += same;
        }
        wasted += WalkBudget::kRecordUnits;
        handle = LoadShared(record.next);
    }
    return {kNone, wasted, chain.ruledOut};
}

[[gnu::always_inline]] inline bool cTermhoard::BookWalk(ChainHash::Phase phase, std::size_t wasted) {
    return phase == ChainHash::Phase::kUnkeyed && Budget.Spend(wasted) && SwitchToKeyedSpread();
}

[[gnu::always_inline]] inline int32_t cTermhoard::Locate(std::string_view bytes) {
    const ChainHash::Phase phase = Spread.Current();
    const Walk walk = WalkChain(bytes, Spread.Of(bytes, phase));
    // Decided by the marks: no record read, and nothing to book but an
    // earning, which the budget may lose.
    if (walk.ruledOut) return kNone;
    if (walk.found == kNone && Spread.MovedSince(phase)) return LocateAfterSwitch(bytes);
    BookWalk(phase, walk.wasted);
    return walk.found;
}
