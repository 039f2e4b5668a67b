// A keyed hash of a text for picking buckets, so that whoever chooses the
// keys cannot steer them into one chain without knowing the bag's key.
//
// Each block of two words (a, b), the last one padded with zeros, folds into
// the state s as s = fold((a ^ s ^ k1) * (b ^ k2)), the product taken at
// twice the word's width and folded by xoring its halves; the state starts
// from the length, and the last key word finishes it the same way. Each block costs one widening
// multiply, which both x86 (32-bit words, a 64-bit product in one
// instruction) and x64 (64-bit words, a 128-bit product) have at full speed:
// a 12-byte string costs two or three multiplies, fewer than the unkeyed
// spread, so a bag that switched pays little for it.
//
// Why no input collides whatever the key: every factor is a word of the text
// xored with key words (and with the state, which holds the length and,
// from the second block on, depends on the whole key), so two texts that differ anywhere give products
// that differ as functions of the key; a collision needs key words that make
// them meet (or a factor zero), which whoever does not know the key hits
// only by chance, one in about 2^(word bits). The key is 256 bits; the
// 32-bit variant takes the first 128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct SpreadKey {
    uint32_t words[8] = {};
};

namespace keyed_spread {

inline uint32_t Fold(uint32_t a, uint32_t b) {
    const uint64_t product = uint64_t{a} * b;
    return static_cast<uint32_t>(product) ^ static_cast<uint32_t>(product >> 32);
}

#if defined(__SIZEOF_INT128__)
// The compiler's 128-bit integer, an extension of the language (hence the
// keyword, which keeps pedantic warnings off it).
__extension__ typedef unsigned __int128 Product128;
#endif

inline uint64_t Fold(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const Product128 product = static_cast<Product128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
    // Four 32-bit products, for a compiler without 128-bit integers.
    const uint64_t lo = (a & 0xFFFFFFFFu) * (b & 0xFFFFFFFFu);
    const uint64_t mid1 = (a >> 32) * (b & 0xFFFFFFFFu);
    const uint64_t mid2 = (a & 0xFFFFFFFFu) * (b >> 32);
    const uint64_t carry = ((lo >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu)) >> 32;
    const uint64_t high = (a >> 32) * (b >> 32) + (mid1 >> 32) + (mid2 >> 32) + carry;
    return (a * b) ^ high;
#endif
}

template <class Word>
inline Word Load(const unsigned char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first count bytes (fewer than a word) as a word, reading each byte
// once or twice but no byte beyond them: for a given count, different bytes
// give different words.
template <class Word>
inline Word LoadPart(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return 0;
    if constexpr (sizeof(Word) == 8) {
        // Two overlapping halves: the first four bytes and the last four.
        if (count >= 4) return Load<uint32_t>(bytes) | Word{Load<uint32_t>(bytes + count - 4)} << 32;
    }
    return static_cast<Word>(Word{bytes[0]} | Word{bytes[count / 2]} << 8 | Word{bytes[count - 1]} << 16);
}

// key: k1, k2 for the blocks, k0 to start and as the last factor, k3 to finish.
template <class Word>
inline Word Hash(std::string_view text, const Word (&k)[4]) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    // The length first: texts that differ only in trailing zero bytes meet
    // different states from their first block on.
    Word state = k[0] ^ static_cast<Word>(text.size());
    for (; left >= 2 * sizeof(Word); left -= 2 * sizeof(Word), bytes += 2 * sizeof(Word))
        state = Fold(Load<Word>(bytes) ^ state ^ k[1], Load<Word>(bytes + sizeof(Word)) ^ k[2]);
    if (left > 0) {
        const bool whole = left >= sizeof(Word);
        const Word a = whole ? Load<Word>(bytes) : LoadPart<Word>(bytes, left);
        const Word b = whole ? LoadPart<Word>(bytes + sizeof(Word), left - sizeof(Word)) : 0;
        state = Fold(a ^ state ^ k[1], b ^ k[2]);
    }
    // An odd factor keeps every bit of the state in the product's low half.
    return Fold(state ^ k[3], k[0] | 1u);
}

}  // namespace keyed_spread

// With 32-bit words, under the key's first 128 bits. The key is xored with
// constants, so that a key of zeros (as unlikely as any other) is no weak one.
inline uint32_t KeyedSpreadOf32(std::string_view text, const SpreadKey& key) {
    const uint32_t k[4] = {key.words[0] ^ 0x243F6A88u, key.words[1] ^ 0x85A308D3u, key.words[2] ^ 0x13198A2Eu,
                           key.words[3] ^ 0x03707344u};
    return keyed_spread::Hash<uint32_t>(text, k);
}

// With 64-bit words, under the whole key, xored with constants alike.
inline uint32_t KeyedSpreadOf64(std::string_view text, const SpreadKey& key) {
    constexpr uint64_t kMask[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
    uint64_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = (key.words[2 * i] | uint64_t{key.words[2 * i + 1]} << 32) ^ kMask[i];
    const uint64_t hash = keyed_spread::Hash<uint64_t>(text, k);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The variant whose multiply the process has at full speed.
[[gnu::always_inline]] inline uint32_t KeyedSpreadOf(std::string_view text, const SpreadKey& key) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return KeyedSpreadOf64(text, key);
#else
    return KeyedSpreadOf32(text, key);
#endif
}
