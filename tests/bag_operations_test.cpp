// The six bag operations: order, growth, chains, clearing, byte-exact strings.
#include "entry/HashText.h"
#include "shared/BagInspector.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <vector>

namespace {

// Runs one bag through its operations, turning bytes into handles on the way in and back into
// bytes on the way out, while a BagInspector reads the table behind them. Indices count from 0 in
// the order in which distinct strings first arrive, and adding a string again answers its old
// index. The tests therefore predict each index from the order of their adds, and check that
// growth keeps it and that Clear starts the count over. After larger steps the whole layout is
// validated as well.
class BagOperations : public BagTest {
protected:

    // The temporary handle lives until the full expression ends, so its address is good for the
    // whole call and no longer.
    int32_t Add(std::string_view bytes) { return bag_->Add(MakeString(bytes).address()); }
    int32_t Find(std::string_view bytes) { return bag_->Find(MakeString(bytes).address()); }
    int32_t Contains(std::string_view bytes) { return bag_->Contains(MakeString(bytes).address()); }
    // A null handle reads as "" here, so this helper cannot tell an index outside the bag from a
    // stored empty string; tests that care call bag_->Item themselves.
    std::string Item(int32_t index) { return TakeBytes(bag_->Item(&index)); }
    BagInspector Inspect() { return BagInspector(bag_.get()); }

    // Adds "key 0", "key 1", ... up to count distinct strings in all.
    void AddNumbered(int from, int to) {
        // New keys get index i only if the bag holds exactly from strings beforehand. A failed
        // ASSERT leaves just this helper, and the calling test runs on.
        for (int i = from; i < to; ++i) ASSERT_EQ(Add("key " + std::to_string(i)), i);
    }

};

TEST_F(BagOperations, WorkedExample) {
    EXPECT_EQ(Add("b"), 0);
    EXPECT_EQ(Add("a"), 1);
    EXPECT_EQ(Add("b"), 0);
    EXPECT_EQ(bag_->Count(), 2);
    EXPECT_EQ(Item(0), "b");
    EXPECT_EQ(Item(1), "a");
    // The one-element vector only gives the index an address that lasts for the call.
    EXPECT_EQ(bag_->Item(std::vector<int32_t>{2}.data()), nullptr);
    EXPECT_EQ(bag_->Item(std::vector<int32_t>{-1}.data()), nullptr);
    EXPECT_EQ(Find("a"), 1);
    EXPECT_EQ(Find("c"), -1);
    EXPECT_EQ(Contains("a"), -1);
    EXPECT_EQ(Contains("c"), 0);
    bag_->Clear();
    EXPECT_EQ(bag_->Count(), 0);
    EXPECT_EQ(Find("b"), -1);
    // "a" had index 1 before Clear; now it is the first string again and gets 0.
    EXPECT_EQ(Add("a"), 0);
    EXPECT_VALID_LAYOUT(bag_.get());
}

TEST_F(BagOperations, AbcAtTheLevelOfTheTable) {
    BagInspector bag = Inspect();
    EXPECT_EQ(bag.TableSize(), 53);
    EXPECT_EQ(bag.DirectoryPages(), 0u);
    for (uint32_t b = 0; b < 53; ++b) ASSERT_EQ(bag.Bucket(b), 0) << "bucket " << b;
    EXPECT_VALID_LAYOUT(bag_.get());

    EXPECT_EQ(Add("abc"), 0);
    // A bucket holds the index of its chain's first string plus 1, which leaves 0 for an empty
    // bucket: "abc" at index 0 is stored as 1. Links between strings are plain indices, with -1
    // ending the chain.
    EXPECT_EQ(bag.Bucket(bag.BucketOf("abc")), 1);
    EXPECT_EQ(bag.NextIndex(0), -1);
    EXPECT_EQ(bag.Text(0), "abc");

    // "key 1" to "key 53" are 53 strings on top of "abc", so the last of them is the 54th and no
    // longer fits a table of 53.
    AddNumbered(1, 54);
    EXPECT_EQ(bag.TableSize(), 97);
    // abc now sits on the chain of its bucket in the larger table, still at index 0.
    int32_t i = bag.Bucket(bag.BucketOf("abc")) - 1;
    // Taking 1 off the bucket's value gives the first index, or -1 if the bucket is empty. The
    // walk then stops at 0, where "abc" is, or at -1 if the chain ends without it.
    ASSERT_GE(i, 0);
    while (i > 0) i = bag.NextIndex(i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(Find("abc"), 0);
    EXPECT_VALID_LAYOUT(bag_.get());
}

// The table grows when a new string arrives and there are already as many strings as buckets: 53
// strings still fit 53 buckets, the 54th brings 97, and the 98th brings 193.
TEST_F(BagOperations, GrowsAtThe54thAnd98thDistinctStringsKeepingIndices) {
    AddNumbered(0, 53);
    EXPECT_EQ(Inspect().TableSize(), 53);
    EXPECT_EQ(Inspect().ItemCount(), 53);
    EXPECT_VALID_LAYOUT(bag_.get());

    // Re-adding while full never grows.
    EXPECT_EQ(Add("key 17"), 17);
    EXPECT_EQ(Inspect().TableSize(), 53);

    EXPECT_EQ(Add("key 53"), 53);
    EXPECT_EQ(Inspect().TableSize(), 97);
    EXPECT_VALID_LAYOUT(bag_.get());
    AddNumbered(54, 97);
    EXPECT_EQ(Inspect().TableSize(), 97);
    AddNumbered(97, 98);
    EXPECT_EQ(Inspect().TableSize(), 193);
    EXPECT_VALID_LAYOUT(bag_.get());
    // Two growths have put the strings on new chains; each must still be found under the index it
    // was first given.
    for (int i = 0; i < 98; ++i) ASSERT_EQ(Find("key " + std::to_string(i)), i);
    EXPECT_EQ(Item(97), "key 97");

    AddNumbered(98, 5000);
    EXPECT_EQ(Inspect().TableSize(), 6151);
    EXPECT_VALID_LAYOUT(bag_.get());
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(Item(i), "key " + std::to_string(i));
}

TEST_F(BagOperations, EqualHashesKeepTheirOwnIndices) {
    ASSERT_EQ(HashText("aaz"), HashText("ce4"));
    EXPECT_EQ(Add("aaz"), 0);
    // Only "aaz" is stored, and its hash equals that of "ce4", so -1 shows that the bytes decide
    // and not the hash alone.
    EXPECT_EQ(Find("ce4"), -1);
    EXPECT_EQ(Add("ce4"), 1);
    EXPECT_EQ(Find("aaz"), 0);
    EXPECT_EQ(Find("ce4"), 1);
    EXPECT_VALID_LAYOUT(bag_.get());
}

// Keys as programs make them differ only in their last bytes, where
// HashText tells them apart poorly; their chains stay as short as those of
// random keys. (k strings on one chain cost 1 + 2 + ... + k reads to find.)
TEST_F(BagOperations, KeysThatDifferOnlyAtTheirEndMakeShortChains) {
    // The generators capture nothing, so each lambda converts to the plain function pointer held
    // here.
    struct Family {
        const char* name;
        std::string (*key)(int);
    };
    const Family families[] = {
        {"decimal", [](int i) { return std::to_string(i); }},
        {"padded id",
         [](int i) {
             // Numbers stay below 100000, five digits at most, so the unsigned padding count never
             // drops below 2 and cannot wrap. 42 becomes "ID0000042".
             std::string digits = std::to_string(i);
             return "ID" + std::string(7 - digits.size(), '0') + digits;
         }},
        {"url", [](int i) { return "https://www.example.com/catalogue/items/" + std::to_string(i); }},
        {"mail", [](int i) {
             std::string digits = std::to_string(i);
             return "user" + std::string(6 - digits.size(), '0') + digits + "@example.com";
         }},
    };
    constexpr int kKeys = 50000;
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        bag_ = MakeBag();
        // Only even numbers are stored, 2 * i at index i, which leaves the odd ones as near
        // neighbours that must be reported absent below.
        for (int i = 0; i < kKeys; ++i) ASSERT_EQ(Add(family.key(2 * i)), i);
        BagInspector bag = Inspect();
        int32_t longest = 0;
        for (uint32_t b = 0; b < bag.BucketSlots(); ++b) longest = std::max(longest, bag.ChainLength(b));
        // Three strings sharing a chain cost 1 + 2 + 3 = 6 reads for three hits, a mean of 2, so
        // 1.5 demands that most strings sit at or near the head of their chain.
        EXPECT_LE(bag.MeanReadsPerHit(), 1.5);
        EXPECT_LE(longest, 10);
        for (int i = 0; i < kKeys; i += 997) ASSERT_EQ(Find(family.key(2 * i)), i);
        for (int i = 0; i < kKeys; i += 997) ASSERT_EQ(Find(family.key(2 * i + 1)), -1);
    }
}

TEST_F(BagOperations, BytesAreExactMembers) {
    const std::string members[] = {"a"s, "A"s, "a\0"s, "\0"s, "\0\0"s, "\xFF\x80"s, "\xC3\xA9"s, ""s, " a"s};
    for (int i = 0; i < static_cast<int>(std::size(members)); ++i) {
        SCOPED_TRACE(testing::PrintToString(members[i]));
        EXPECT_EQ(Add(members[i]), i);
    }
    for (int i = 0; i < static_cast<int>(std::size(members)); ++i) {
        SCOPED_TRACE(testing::PrintToString(members[i]));
        EXPECT_EQ(Find(members[i]), i);
        BSTR copy = bag_->Item(&i);
        // For the empty string at index 7 the handle is null, which counts as length 0.
        EXPECT_EQ(com::ByteLength(copy), members[i].size());
        EXPECT_EQ(TakeBytes(copy), members[i]);
    }
    EXPECT_EQ(bag_->Count(), static_cast<int32_t>(std::size(members)));
}

TEST_F(BagOperations, EmptyStringIsAnOrdinaryMember) {
    Add("first");
    const BSTR null = nullptr;
    EXPECT_EQ(bag_->Add(&null), 1);
    // The empty string has index 1, so its bucket holds 2: it is chained like any other string.
    EXPECT_EQ(Inspect().Bucket(Inspect().BucketOf("")), 2);
    EXPECT_EQ(Find(""), 1);
    EXPECT_EQ(bag_->Contains(&null), -1);
    const int32_t index = 1;
    // Null is also the answer for an index outside the bag; Count is what tells the two apart.
    EXPECT_EQ(bag_->Item(&index), nullptr);
}

TEST_F(BagOperations, NewBagIsEmpty) {
    EXPECT_EQ(bag_->Count(), 0);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find("x"), -1);
    EXPECT_EQ(Contains("x"), 0);
    EXPECT_EQ(Item(0), "");
}

TEST_F(BagOperations, ItemAtTheEdgesOfTheRange) {
    AddNumbered(0, 3);
    // With three strings, 3 is the first index past the end; the two extremes of int32_t follow.
    for (const int32_t index : {-1, 3, 4, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(bag_->Item(&index), nullptr);
    }
    EXPECT_EQ(Item(2), "key 2");
}

TEST_F(BagOperations, ClearKeepsTheCapacityAndStartsOver) {
    AddNumbered(0, 60);
    ASSERT_EQ(Inspect().TableSize(), 97);
    bag_->Clear();
    EXPECT_EQ(Inspect().TableSize(), 97);
    EXPECT_EQ(Inspect().DirectoryPages(), 1u);
    EXPECT_EQ(bag_->Count(), 0);
    EXPECT_VALID_LAYOUT(bag_.get());
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Find("key " + std::to_string(i)), -1);
    EXPECT_EQ(Add("key 59"), 0);
    // This range is empty and adds nothing; the two Clears after it empty a bag of one string and
    // then an empty bag.
    AddNumbered(0, 0);
    bag_->Clear();
    bag_->Clear();
    EXPECT_VALID_LAYOUT(bag_.get());
    // The kept table has 97 buckets, so 200 strings make it grow again after a Clear.
    AddNumbered(0, 200);
    EXPECT_VALID_LAYOUT(bag_.get());
}

// Lengths on either side of the largest record a regular text block takes
// (65,532 bytes with its header), and of the longest that packs its length,
// among short strings, before and after a Clear that keeps the blocks.
TEST_F(BagOperations, StringsOfEveryLengthAroundTheBlockSize) {
    constexpr std::size_t kLargestRegular =
        TextArena::kLargestBlockBytes - TextArena::kUnitBytes - TextRecord::kLongHeaderBytes;
    constexpr std::size_t kLongestPacked = TextRecord::kLongForm - 1;
    const std::size_t lengths[] = {1, 3, 4, 5, kLongestPacked, kLongestPacked + 1, 500, kLargestRegular - 1,
                                   kLargestRegular, kLargestRegular + 1,
                                   TextArena::kLargestBlockBytes, 200000};
    std::vector<std::string> strings;
    for (const std::size_t length : lengths) {
        strings.push_back("s" + std::to_string(strings.size()));
        strings.push_back(std::string(length, static_cast<char>('a' + strings.size() % 26)));
    }
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "refilled in reverse after Clear" : "in a new bag");
        if (reversed) {
            bag_->Clear();
            std::reverse(strings.begin(), strings.end());
        }
        for (std::size_t i = 0; i < strings.size(); ++i) ASSERT_EQ(Add(strings[i]), int32_t(i)) << strings[i].size();
        for (std::size_t i = 0; i < strings.size(); ++i) {
            EXPECT_EQ(Find(strings[i]), int32_t(i)) << strings[i].size();
            EXPECT_TRUE(Item(int32_t(i)) == strings[i]) << strings[i].size();
        }
        EXPECT_VALID_LAYOUT(bag_.get());
    }
}

// Clear keeps the regular text blocks, the directory's pages and the table:
// refilled with the same strings, the bag allocates nothing. Only the block
// of a long string goes.
TEST_F(BagOperations, ClearKeepsItsBlocksAndTheRefillAllocatesNothing) {
    const std::string longString(100000, 'L');
    auto fill = [&] {
        AddNumbered(0, 3000);
        ASSERT_EQ(Add(longString), 3000);
    };
    fill();
    const std::size_t blocks = Inspect().TextBlocks();
    const int64_t live = Live();
    bag_->Clear();
    EXPECT_EQ(Inspect().TextBlocks(), blocks - 1);
    // One live allocation fewer matches the one block fewer: the long string's block is all that
    // Clear gave back.
    EXPECT_EQ(Live(), live - 1);
    AddNumbered(0, 3000);
    // Handles made for the adds are gone by now, so an unchanged count means that the bag took
    // nothing new for 3000 strings.
    EXPECT_EQ(Live(), live - 1) << "the refill allocated";
    EXPECT_EQ(Inspect().TextBlocks(), blocks - 1);
    ASSERT_EQ(Add(longString), 3000);
    EXPECT_EQ(Inspect().TextBlocks(), blocks);
    EXPECT_VALID_LAYOUT(bag_.get());
    for (int i = 0; i < 3000; i += 7) ASSERT_EQ(Item(i), "key " + std::to_string(i));

    // Much shorter strings than before: each directory page's records now
    // begin in an earlier block.
    bag_ = MakeBag();
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Add(std::string(40, 'x') + std::to_string(i)), i);
    bag_->Clear();
    // Texts of 41 to 44 bytes give way to texts of 1 to 4, so far more records fit each kept
    // block.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Add(std::to_string(i)), i);
    EXPECT_VALID_LAYOUT(bag_.get());
    for (int i = 0; i < 3000; i += 7) ASSERT_EQ(Item(i), std::to_string(i));
}

// A long string takes a block of its own beside the current regular block,
// which goes on taking the short strings after it: the short strings of a
// mix fill as many regular blocks as they would alone, after a Clear and a
// refill too, and the long strings cost a block each.
TEST_F(BagOperations, LongStringsAmongShortOnesCostABlockEachAndNoMore) {
    constexpr int kShort = 3000;
    constexpr int kEvery = 100;
    AddNumbered(0, kShort);
    const std::size_t shortBlocks = Inspect().TextBlocks();
    EXPECT_LE(Inspect().WideDirectoryPages(), 1u)
        << "short strings' pages have slots of two bytes, but the first over the arena's small first blocks";
    bag_ = MakeBag();
    const auto fill = [&] {
        int32_t index = 0;
        for (int i = 0; i < kShort; ++i) {
            ASSERT_EQ(Add("key " + std::to_string(i)), index++);
            if ((i + 1) % kEvery == 0) {
                ASSERT_EQ(Add(std::string(70000, static_cast<char>('A' + i / kEvery % 26)) + std::to_string(i)), index++);
            }
        }
    };
    for (const bool refill : {false, true}) {
        SCOPED_TRACE(refill ? "refilled after Clear" : "in a new bag");
        if (refill) bag_->Clear();
        fill();
        EXPECT_EQ(Inspect().TextBlocks(), shortBlocks + kShort / kEvery);
        EXPECT_GT(Inspect().WideDirectoryPages(), 0u) << "a page of records in many long blocks needs wide slots";
        EXPECT_VALID_LAYOUT(bag_.get());
        for (int i = 0; i < kShort; i += 7) ASSERT_EQ(Find("key " + std::to_string(i)), i + i / kEvery);
        EXPECT_EQ(Item(kEvery), std::string(70000, 'A') + std::to_string(kEvery - 1));
    }
}

// Records beyond a bag's located blocks (its first 8 GiB of text) are named by
// their index; here every block but the first is beyond, through growth,
// directory pages, long strings and a refill after Clear.
TEST_F(BagOperations, RecordsBeyondTheLocatedBlocksAreNamedByTheirIndex) {
    // The inspector is a temporary, but the limit stays with the bag and must be set before the
    // first string is added.
    Inspect().LocateOnlyFirstBlocks(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new bag" : "after Clear");
        AddNumbered(0, 2500);
        ASSERT_EQ(Add(std::string(70000, 'L')), 2500);
        const BagInspector bag = Inspect();
        // Of the 2501 strings, these bounds leave between 1 and 100 in the one located block; the
        // others are named by index.
        EXPECT_GT(bag.IndexHandles(), 2400);
        EXPECT_LT(bag.IndexHandles(), 2501);
        EXPECT_VALID_LAYOUT(bag_.get());
        for (int i = 0; i < 2500; ++i) ASSERT_EQ(Find("key " + std::to_string(i)), i);
        EXPECT_EQ(Find("key 2500"), -1);
        EXPECT_EQ(Item(2499), "key 2499");
        bag_->Clear();
    }
}

TEST_F(BagOperations, ContainsAnswersMinusOneNeverOne) {
    Add("x");
    EXPECT_EQ(Contains("x"), -1);
}

TEST_F(BagOperations, ArgumentsPassedByReferenceAreUnchanged) {
    auto text = MakeString("same");
    // The calls get the handle's address and could replace the handle itself, so both its value
    // and its bytes are compared afterwards.
    const BSTR before = text.get();
    bag_->Add(text.address());
    bag_->Find(text.address());
    bag_->Contains(text.address());
    EXPECT_EQ(text.get(), before);
    EXPECT_EQ(text.bytes(), "same");
    int32_t index = 0;
    TakeBytes(bag_->Item(&index));
    EXPECT_EQ(index, 0);
}

TEST_F(BagOperations, StoredStringsAreCopies) {
    auto text = MakeString("copy");
    bag_->Add(text.address());
    reinterpret_cast<char*>(text.get())[0] = 'X';
    EXPECT_EQ(Item(0), "copy");
    EXPECT_EQ(Find("copy"), 0);
}

}  // namespace
