// Words that lookups on many threads read while one of them may rewrite
// them: bucket heads, marks and chain links, which a keyed switch relinks
// under running lookups (cTermhoard.h says why that is safe). Stores
// release; loads are relaxed, and a walk that must know whether it read
// anything the switch wrote calls AfterSharedLoads before it looks at the
// phase (ChainHash::MovedSince): a release store read by a relaxed load
// before an acquire fence orders the switch's claim before that look. On
// x86 and x64 every one of them is a plain move; relaxed loads also leave
// the compiler free to keep the bag's other fields in registers along a
// walk. No data race for the language or for ThreadSanitizer, which models
// no fences: built with it, the loads acquire themselves. The compiler's
// builtins, on which the standard atomics are built: std::atomic_ref comes
// only with C++20, and these words live in plain arrays and records.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define TERMHOARD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TERMHOARD_THREAD_SANITIZER 1
#endif
#endif

#ifdef TERMHOARD_THREAD_SANITIZER
constexpr int kSharedLoadOrder = __ATOMIC_ACQUIRE;
#else
constexpr int kSharedLoadOrder = __ATOMIC_RELAXED;
#endif

template <class Word>
inline Word LoadShared(const Word& word) {
    return __atomic_load_n(&word, kSharedLoadOrder);
}

template <class Word>
inline void StoreShared(Word& word, Word value) {
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}

// Orders every shared load before it ahead of the loads after it.
inline void AfterSharedLoads() {
#ifndef TERMHOARD_THREAD_SANITIZER
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
#endif
}
