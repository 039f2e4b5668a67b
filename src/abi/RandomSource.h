// The one seam through which random bytes come from the system, so that
// tests can put their own source (or a failing one) in its place.
#pragma once

#include <cstddef>

namespace com {

using RandomSource = bool (*)(void* bytes, std::size_t count);

// Fills count bytes from the current source; false when it gives none.
bool DrawRandom(void* bytes, std::size_t count);
// The system's own source: a system DLL's on Windows, the kernel's natively.
bool SystemRandom(void* bytes, std::size_t count);

// Puts source in the system's place for as long as it lives.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RandomSource previous_;
};

}  // namespace com
