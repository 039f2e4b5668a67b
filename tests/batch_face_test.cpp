// The batch face iTermhoard3: many strings in one call, each answered as the
// single call of the bytes face answers it, and a caller's error that
// changes and writes nothing.
#include "shared/BagInspector.h"
#include "support/TestSupport.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks the batch calls against loops of single calls. PackedBatch turns a list of strings into
// the form the slots take; the helpers AddMany and FindMany check the returned count and hand back
// the answers, which the main test sets beside those of AddEach and FindEach, along with snapshots
// of two bags filled the two ways. The other tests cover ids and reference counts, null addresses,
// refused calls and how far a call writes. This value fills the answer arrays before a call: it is
// neither -1 nor an index these bags reach, so a slot left alone shows.
constexpr int32_t kUntouchedIndex = 0x5A5A5A5A;

// A batch in the form the slots take: the strings back to back, their
// lengths, and room for the answers.
struct PackedBatch {
    // No separator is stored, so only the lengths tell where a string ends: "a\0b", "" and "c"
    // become the four bytes a, 0, b, c with the lengths 3, 0, 1.
    explicit PackedBatch(const std::vector<std::string>& strings) {
        for (const std::string& text : strings) {
            bytes += text;
            lengths.push_back(int32_t(text.size()));
        }
    }
    // Null when the strings have no bytes in all, so an empty batch and a batch of empty strings
    // also exercise the null address. Otherwise the pointer is good only while this object lives.
    const void* data() const { return bytes.empty() ? nullptr : bytes.data(); }
    int32_t count() const { return int32_t(lengths.size()); }

    std::string bytes;
    std::vector<int32_t> lengths;
};

com::InterfacePtr<iTermhoard3> MakeBatchBag() {
    // The result is not checked here, so a test asserts the pointer before its first call through
    // it.
    com::InterfacePtr<iTermhoard3> bag;
    com::CreateByName(bag.put(), "cTermhoard", IID_iTermhoard3);
    return bag;
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> strings;
    for (int i = 0; i < count; ++i) strings.push_back(prefix + std::to_string(i));
    return strings;
}

// Each string's answer from the single call, as a client would loop.
std::vector<int32_t> AddEach(iTermhoard3* bag, const std::vector<std::string>& strings) {
    std::vector<int32_t> answers;
    // The order matters: a new string's index is the number of distinct strings added before it.
    for (const std::string& text : strings) answers.push_back(bag->AddBytes(text.data(), int32_t(text.size())));
    return answers;
}
std::vector<int32_t> FindEach(iTermhoard3* bag, const std::vector<std::string>& strings) {
    std::vector<int32_t> answers;
    for (const std::string& text : strings) answers.push_back(bag->FindBytes(text.data(), int32_t(text.size())));
    return answers;
}

std::vector<int32_t> AddMany(iTermhoard3* bag, const std::vector<std::string>& strings) {
    const PackedBatch batch(strings);
    // A string the call passed over would keep the filler and differ from the single call's
    // answer. The count returned is that of the strings in the batch, with duplicates and strings
    // already present included.
    std::vector<int32_t> answers(strings.size(), kUntouchedIndex);
    EXPECT_EQ(bag->AddMany(batch.data(), batch.lengths.data(), batch.count(), answers.data()), batch.count());
    return answers;
}
std::vector<int32_t> FindMany(iTermhoard3* bag, const std::vector<std::string>& strings) {
    const PackedBatch batch(strings);
    std::vector<int32_t> answers(strings.size(), kUntouchedIndex);
    EXPECT_EQ(bag->FindMany(batch.data(), batch.lengths.data(), batch.count(), answers.data()), batch.count());
    return answers;
}

// The strings already present fix the indices the batch meets. With p, q, r at 0, 1, 2, the batch
// r, new, p, q, new must answer 2, 3, 0, 1, 3: the second "new" finds what the first one added in
// the same call.
struct BatchCase {
    const char* name;
    std::vector<std::string> present;  // added one by one before the batch
    std::vector<std::string> batch;
};

std::vector<BatchCase> BatchCases() {
    const std::string mebibyte(1 << 20, '\xC3');
    std::string otherMebibyte = mebibyte;
    // Same length and same bytes up to the last one, so only a comparison that reaches the end
    // tells the two apart.
    otherMebibyte.back() = '\0';
    std::vector<std::string> growing = Numbered("g", 5000);  // 53 -> past four rungs in one call
    // With g0 to g39 present, the batch finds those first and then adds g40 to g2499 at their own
    // numbers. The three strings put in the middle answer 17, 2500 and 2501, so g2500 lands at
    // 2502, and the last string, g4999, answers 2500 again, long after the table has grown.
    growing.insert(growing.begin() + 2500, {"g17", "g4999", ""});
    return {
        {"empty batch", {"a"}, {}},
        {"one string", {}, {"one"}},
        {"duplicates inside the batch", {}, {"x", "y", "x", "x", "z", "y"}},
        {"strings already present", {"p", "q", "r"}, {"r", "new", "p", "q", "new"}},
        {"empty strings", {}, {"", "a", "", ""}},
        {"the empty string already present", {"", "b"}, {"b", "", "c"}},
        {"zeros inside", {"\0"s}, {"a\0b"s, "\0"s, "\0\0"s, "a"s, "a\0b"s}},
        {"1 MiB strings", {"short"}, {mebibyte, "short", otherMebibyte, mebibyte}},
        {"a batch crossing several growths", Numbered("g", 40), growing},
    };
}

class BatchFace : public LeakCheckedTest {};

// The same bag state twice, one fed the batch and the other single calls:
// same answers, same layout; and the lookups of the batch answer as single
// lookups on the same bag, before and after.
TEST_F(BatchFace, EachBatchAnswersAsTheSingleCalls) {
    for (const BatchCase& c : BatchCases()) {
        SCOPED_TRACE(c.name);
        com::InterfacePtr<iTermhoard3> batched = MakeBatchBag();
        com::InterfacePtr<iTermhoard3> single = MakeBatchBag();
        ASSERT_TRUE(batched && single);
        AddEach(batched.get(), c.present);
        AddEach(single.get(), c.present);
        std::vector<std::string> probes = c.batch;
        // Gives FindMany a string that is missing after the batch as well as before it, and
        // something to look up when the batch is empty.
        probes.push_back("absent");

        EXPECT_EQ(FindMany(batched.get(), probes), FindEach(batched.get(), probes)) << "before the batch";
        const std::vector<int32_t> answers = AddMany(batched.get(), c.batch);
        EXPECT_EQ(answers, AddEach(single.get(), c.batch));
        // Only the first bag has had lookups by now, so equal snapshots also mean that FindMany
        // and FindBytes left no mark on what a snapshot holds.
        EXPECT_TRUE(BagInspector(batched.get()).Take() == BagInspector(single.get()).Take()) << "the bags differ";
        EXPECT_EQ(FindMany(batched.get(), probes), FindEach(batched.get(), probes)) << "after the batch";
        EXPECT_VALID_LAYOUT(batched.get());
    }
}

// Whichever face's id is asked for, through whichever pointer, by
// QueryInterface, CreateInstance or CreateByName: the primary pointer.
TEST_F(BatchFace, EveryIdOfTheThreeFacesAnswersOnePointer) {
    const GUID* const faces[] = {&IID_iTermhoard, &IID_iTermhoard2, &IID_iTermhoard3};
    com::InterfacePtr<iTermhoard3> bag = MakeBatchBag();
    ASSERT_TRUE(bag);
    com::InterfacePtr<IClassFactory> factory;
    com::InterfacePtr<IUnknown> unknown;
    ASSERT_EQ(bag->QueryInterface(IID_IClassFactory, factory.put_void()), S_OK);
    ASSERT_EQ(bag->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
    for (const GUID* face : faces) {
        // The askers are passed as IUnknown, but the answers are compared as raw addresses, since
        // it is the very pointer that must agree and not just the object behind it.
        for (IUnknown* asker : {static_cast<IUnknown*>(bag.get()), static_cast<IUnknown*>(factory.get()), unknown.get()}) {
            com::InterfacePtr<IUnknown> answer;
            ASSERT_EQ(asker->QueryInterface(*face, answer.put_void()), S_OK);
            EXPECT_EQ(static_cast<void*>(answer.get()), static_cast<void*>(bag.get()));
        }
        com::InterfacePtr<iTermhoard> made, named;
        ASSERT_EQ(factory->CreateInstance(nullptr, *face, made.put_void()), S_OK);
        com::CreateByName(named.put(), "cTermhoard", *face);
        for (iTermhoard* other : {made.get(), named.get()}) {
            ASSERT_NE(other, nullptr);
            com::InterfacePtr<iTermhoard3> batch;
            ASSERT_EQ(other->QueryInterface(IID_iTermhoard3, batch.put_void()), S_OK);
            EXPECT_EQ(static_cast<void*>(batch.get()), static_cast<void*>(other)) << "not the pointer creation stored";
            // One reference is held by made or named and one by batch; a creation that kept a
            // reference too many would show 3.
            EXPECT_REF(other, 2);
        }
    }
    // Left are bag, factory and unknown. The pointers made inside the loops have released theirs
    // at the end of their scopes.
    EXPECT_REF(bag.get(), 3);
}

TEST_F(BatchFace, AnEmptyBatchNeedsNoAddresses) {
    com::InterfacePtr<iTermhoard3> bag = MakeBatchBag();
    ASSERT_TRUE(bag);
    // The answer 0 is the count of strings handled, and so differs from the -1 of a refused call.
    EXPECT_EQ(bag->AddMany(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(bag->FindMany(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(bag->Count(), 0);
}

TEST_F(BatchFace, EmptyStringsNeedNoBytes) {
    com::InterfacePtr<iTermhoard3> bag = MakeBatchBag();
    ASSERT_TRUE(bag);
    // The lengths add up to 0, so null is accepted for the bytes, though the lengths and the room
    // for answers are still needed. The second empty string is a duplicate of the first: both
    // answer 0 and the bag counts one string.
    const int32_t lengths[] = {0, 0};
    int32_t indices[] = {kUntouchedIndex, kUntouchedIndex};
    EXPECT_EQ(bag->FindMany(nullptr, lengths, 2, indices), 2);
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(bag->AddMany(nullptr, lengths, 2, indices), 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(bag->Count(), 1);
}

// One refused call. The two flags replace an address by null, while the vector of lengths stays
// and still gives the size of the answer array.
struct CallersError {
    const char* name;
    const void* bytes;
    std::vector<int32_t> lengths;
    int32_t count;
    bool noLengths;
    bool noIndices;
};

std::vector<CallersError> CallersErrors() {
    static const char text[] = "abcdefgh";
    // Room for a few bytes only before the address space ends.
    const void* nearTheEnd = reinterpret_cast<const void*>(UINTPTR_MAX - 5);
    // The text is static because the cases keep its address after this function returns. In the
    // case of good strings before a negative length, "ab" and "c" must not be handled before the
    // -1 is noticed. Near the end of the address space each length of 3 fits by itself, but the
    // total of 6 takes UINTPTR_MAX - 5 round to 0.
    std::vector<CallersError> errors = {
        {"count -1", text, {1}, -1, false, false},
        {"smallest count", text, {1}, INT32_MIN, false, false},
        {"no lengths", text, {1}, 1, true, false},
        {"no indices", text, {1}, 1, false, true},
        {"a negative length after good strings", text, {2, 1, -1, 1}, 4, false, false},
        {"the smallest length", text, {INT32_MIN}, 1, false, false},
        {"no bytes for a positive total", nullptr, {0, 3, 0}, 3, false, false},
        {"a total past the end of the address space", nearTheEnd, {3, 3}, 2, false, false},
    };
    // Four lengths that wrap a 32-bit total to 0.
    if (sizeof(void*) == 4) errors.push_back({"4 GiB of strings", text, {INT32_MAX, INT32_MAX, 1, 1}, 4, false, false});
    return errors;
}

TEST_F(BatchFace, ACallersErrorChangesAndWritesNothing) {
    com::InterfacePtr<iTermhoard3> bag = MakeBatchBag();
    ASSERT_TRUE(bag);
    AddEach(bag.get(), {"ab", "c", ""});
    const BagInspector::Snapshot before = BagInspector(bag.get()).Take();
    const int64_t live = Live();
    for (const CallersError& error : CallersErrors()) {
        SCOPED_TRACE(error.name);
        const int32_t* lengths = error.noLengths ? nullptr : error.lengths.data();
        // Sized by the lengths and not by the count, which is negative in some cases.
        std::vector<int32_t> indices(error.lengths.size(), kUntouchedIndex);
        int32_t* out = error.noIndices ? nullptr : indices.data();
        EXPECT_EQ(bag->AddMany(error.bytes, lengths, error.count, out), -1);
        EXPECT_EQ(bag->FindMany(error.bytes, lengths, error.count, out), -1);
        // Checked after both calls on the same array, so it covers AddMany and FindMany alike.
        EXPECT_EQ(indices, std::vector<int32_t>(error.lengths.size(), kUntouchedIndex)) << "answers were written";
        EXPECT_TRUE(BagInspector(bag.get()).Take() == before) << "the bag changed";
        EXPECT_EQ(Live(), live) << "allocations changed";
    }
}

// The answers go to indices[0] to indices[count - 1] and nowhere else; the
// strings and their lengths stay as they were.
TEST_F(BatchFace, OnlyTheAnswersAreWritten) {
    com::InterfacePtr<iTermhoard3> bag = MakeBatchBag();
    ASSERT_TRUE(bag);
    const std::vector<std::string> strings = {"first", "", "second", "first"};
    const PackedBatch batch(strings);
    // A copy is passed, so that a write through the pointer would show against the lengths kept in
    // the batch.
    std::vector<int32_t> lengths = batch.lengths;
    const std::string bytesBefore = batch.bytes;
    // One slot more than the batch has strings. Its filler must survive, while "first" at the end
    // answers 0 like the one at the start.
    std::vector<int32_t> indices(strings.size() + 1, kUntouchedIndex);
    ASSERT_EQ(bag->AddMany(batch.data(), lengths.data(), batch.count(), indices.data()), batch.count());
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 0, kUntouchedIndex})) << "one past the batch";
    EXPECT_EQ(lengths, batch.lengths);
    EXPECT_EQ(batch.bytes, bytesBefore);
}

}  // namespace
