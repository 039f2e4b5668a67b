// HashText values, the unkeyed and the keyed spread, the ladder and the
// choice of capacity.
#include "core/KeyedSpread.h"
#include "core/Primes.h"
#include "core/Spread.h"
#include "entry/HashText.h"
#include "shared/CollidingKeys.h"
#include "support/TestSupport.h"

#include <bitset>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(HashText, KnownValues) {
    struct Case {
        std::string text;
        int32_t hash;
    };
    const Case cases[] = {
        {""s, 1},
        {"abc"s, 536874051},
        {"\0"s, 1610612741},
        {"\xFF"s, 1610612996},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(HashText(c.text), c.hash);
    }
}

TEST(HashText, EveryByteCountsAndTheResultIsNeverNegative) {
    EXPECT_NE(HashText("abc"s), HashText("abc\0"s));
    EXPECT_NE(HashText("a"s), HashText("A"s));
    EXPECT_EQ(HashText("aaz"), HashText("ce4"));
    for (int i = 0; i < 1000; ++i) EXPECT_GE(HashText(std::string(static_cast<std::size_t>(i), '\xFF')), 0);
}

// The definition, one byte at a time, against which the folded loop is held.
int32_t HashByteByByte(std::string_view text) {
    uint32_t hash = 1;
    for (const char byte : text) hash = hash * 1610612741u + static_cast<unsigned char>(byte);
    return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}

// The spread as its comment defines it, one word at a time.
uint32_t SpreadWordByWord(std::string_view text) {
    uint32_t state = spread::kStart;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        uint32_t word = 0;
        for (std::size_t i = at; i < text.size() && i < at + 4; ++i)
            word |= uint32_t{static_cast<unsigned char>(text[i])} << (8 * (i - at));
        state = spread::Step(state, word);
    }
    return spread::Finish(state, text.size());
}

TEST(HashText, BothHashesEqualTheirDefinitionsAtEveryLength) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 0; length <= 80; ++length) {
        std::string text(length, '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        for (const std::string& sample : {text, std::string(length, '\xFF')}) {
            SCOPED_TRACE(testing::Message() << "length " << length << " " << testing::PrintToString(sample));
            EXPECT_EQ(HashText(sample), HashByteByByte(sample));
            EXPECT_EQ(SpreadOf(sample), SpreadWordByWord(sample));
        }
    }
}

TEST(Spread, TellsApartTextsThatHashTextConfuses) {
    struct Case {
        std::string left, right;
    };
    // Equal HashText, a trailing zero byte, and two words swapped.
    const Case cases[] = {{"aaz"s, "ce4"s}, {"a"s, "a\0"s}, {""s, "\0"s}, {"abcdefgh"s, "efghabcd"s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.left) + " " + testing::PrintToString(c.right));
        EXPECT_NE(SpreadOf(c.left), SpreadOf(c.right));
    }
}

constexpr SpreadKey kSomeKey{{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u, 0x0F1E2D3Cu, 0x4B5A6978u,
                               0x8796A5B4u, 0xC3D2E1F0u}};

// Either width of the keyed hash: a bag uses the one of its process.
struct Width {
    const char* name;
    uint32_t (*spread)(std::string_view, const SpreadKey&);
};
const Width kWidths[] = {{"32-bit words", &KeyedSpreadOf32}, {"64-bit words", &KeyedSpreadOf64}};

// Flipping any one input bit flips about half of the output bits, on average
// over every bit of texts of several lengths, under two keys; a missing
// rotation or round leaves whole bits unmixed.
TEST(KeyedSpread, EveryInputBitReachesTheOutput) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Width& width : kWidths) {
        for (const SpreadKey key : {kSomeKey, SpreadKey{}}) {
            for (const std::size_t length : {1u, 3u, 4u, 8u, 13u, 32u}) {
                SCOPED_TRACE(testing::Message() << width.name << ", length " << length << " key " << key.words[0]);
                std::string text(length, '\0');
                for (char& c : text) c = static_cast<char>(byte(random));
                const uint32_t base = width.spread(text, key);
                uint64_t flipped = 0;
                int leastFlipped = 32;
                for (std::size_t bit = 0; bit < 8 * length; ++bit) {
                    std::string changed = text;
                    changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
                    const int flips = static_cast<int>(std::bitset<32>(base ^ width.spread(changed, key)).count());
                    flipped += static_cast<uint64_t>(flips);
                    leastFlipped = std::min(leastFlipped, flips);
                }
                const double mean = static_cast<double>(flipped) / static_cast<double>(8 * length);
                EXPECT_GT(mean, 13.0);
                EXPECT_LT(mean, 19.0);
                EXPECT_GT(leastFlipped, 2);
            }
        }
    }
}

// The same texts under keys that differ in one bit of any word a variant
// reads (the 64-bit one all 256 bits, the 32-bit one the first 128): values
// unrelated.
TEST(KeyedSpread, DependsOnEveryWordOfTheKey) {
    const int wordsRead[] = {4, 8};
    for (int w = 0; w < 2; ++w) {
        for (int word = 0; word < wordsRead[w]; ++word) {
            SCOPED_TRACE(testing::Message() << kWidths[w].name << ", key word " << word);
            SpreadKey key = kSomeKey;
            key.words[word] ^= 0x100u;
            int same = 0;
            for (int i = 0; i < 1000; ++i) {
                const std::string text = "key " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x');
                if (kWidths[w].spread(text, kSomeKey) == kWidths[w].spread(text, key)) ++same;
            }
            EXPECT_LE(same, 1);
        }
    }
}

// Pairs that a hash built of parts could confuse whatever its key: the
// length, words swapped within a block or between blocks, zero bytes and
// zero words, the same bytes read twice by the last block's overlapping
// loads. None collides under any of many keys.
TEST(KeyedSpread, NoStructuralPairCollidesUnderAnyKey) {
    struct Case {
        std::string left, right;
    };
    const std::string a8 = "abcdefgh", b8 = "ijklmnop", z8(8, '\0');
    const Case cases[] = {{""s, "\0"s},
                          {"a"s, "a\0"s},
                          {"abcd"s, "abcd\0"s},
                          {"\0\0\0"s, "\0\0\0\0"s},
                          {"abcdefgh"s, "abcdefgh\0"s},
                          {"abcdefgh"s, "efghabcd"s},
                          {a8 + b8, b8 + a8},
                          {a8 + b8 + a8 + b8, b8 + a8 + b8 + a8},
                          {z8 + a8, a8 + z8},
                          {z8 + z8, std::string(15, '\0') + "\1"},
                          {"abcdefgxyz"s, "abcdefgzyx"s},
                          {"abcde"s, "abdce"s},
                          {"aab"s, "abb"s}};
    std::mt19937 random(5);
    for (const Width& width : kWidths) {
        for (int k = 0; k < 256; ++k) {
            SpreadKey key;
            for (uint32_t& word : key.words) word = static_cast<uint32_t>(random());
            for (const Case& c : cases) {
                ASSERT_NE(width.spread(c.left, key), width.spread(c.right, key))
                    << width.name << " " << testing::PrintToString(c.left) << " " << testing::PrintToString(c.right)
                    << " under key " << k;
            }
        }
    }
}

// Keys crafted to share one unkeyed spread share nothing under the keyed one.
TEST(KeyedSpread, ScattersKeysCraftedAgainstTheUnkeyedSpread) {
    constexpr uint32_t kKeys = 4096;
    for (const Width& width : kWidths) {
        SCOPED_TRACE(width.name);
        std::set<uint32_t> unkeyed, keyed, buckets;
        for (uint32_t pattern = 0; pattern < kKeys; ++pattern) {
            const std::string text = SpreadCollidingKey(pattern, 12);
            unkeyed.insert(SpreadOf(text));
            const uint32_t value = width.spread(text, kSomeKey);
            keyed.insert(value);
            buckets.insert(static_cast<uint32_t>((uint64_t{value} * 6151) >> 32));
        }
        EXPECT_EQ(unkeyed.size(), 1u);
        EXPECT_GE(keyed.size(), kKeys - 2);
        // 4096 keys thrown at 6151 buckets fill about 2971 of them.
        EXPECT_GT(buckets.size(), 2850u);
    }
}

const std::vector<int32_t> kLadder = {
    53,       97,       193,      389,       769,       1543,      3079,      6151,     12289,
    24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,  6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};

TEST(Ladder, FilledByTheFirstBagAndLeftAloneByLaterOnes) {
    ResetPrimes();
    EXPECT_EQ(PrimesReady.load(), 0);
    auto first = MakeBag();
    EXPECT_EQ(PrimesReady.load(), -1);
    EXPECT_EQ(std::vector<int32_t>(Primes, Primes + kPrimeCount), kLadder);
    Primes[0] = 53;  // a second bag must not rewrite a filled ladder
    auto second = MakeBag();
    EXPECT_EQ(std::vector<int32_t>(Primes, Primes + kPrimeCount), kLadder);
}

TEST(Ladder, CapacityIsTheFirstRungStrictlyAbove) {
    FillPrimes();
    struct Case {
        int32_t requested;
        int32_t chosen;
    };
    const Case cases[] = {
        {0, 53},
        {52, 53},
        {53, 97},
        {54, 97},
        {97, 193},
        {1610612740, 1610612741},
        {1610612741, 1610612741},
        {2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(ChooseCapacity(c.requested), c.chosen);
    }
}

}  // namespace
