// Words that lookups on many threads read while one of them may rewrite
// them: bucket heads, marks and chain links, which a keyed switch relinks
// under running lookups (cTermhoard.h says why that is safe). Loads acquire
// and stores release, so that a walk that reads any word the switch wrote
// also sees the switch's claim when it looks at the phase afterwards
// (ChainHash), with no fence; on x86 and x64 both are plain moves. No data
// race for the language or for ThreadSanitizer. The compiler's builtins, on
// which the standard atomics are built: std::atomic_ref comes only with
// C++20, and these words live in plain arrays and records.
#pragma once

template <class Word>
inline Word LoadShared(const Word& word) {
    return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}

template <class Word>
inline void StoreShared(Word& word, Word value) {
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}
