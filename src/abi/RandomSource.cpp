#include "abi/RandomSource.h"

#include "abi/Platform.h"

#include <atomic>
#include <limits>

namespace com {
namespace {
// Bags on several threads may draw at once while no test replaces the source.
std::atomic<RandomSource> current{&SystemRandom};
}  // namespace

bool DrawRandom(void* bytes, std::size_t count) { return current.load(std::memory_order_relaxed)(bytes, count); }

ScopedRandomSource::ScopedRandomSource(RandomSource source) : previous_(current.exchange(source)) {}
ScopedRandomSource::~ScopedRandomSource() { current.store(previous_); }

}  // namespace com

// advapi32's generator (RtlGenRandom), which needs no provider handle; the
// Windows headers declare it under another name only. Native builds define
// it over the kernel's (host/HostRandom.cpp).
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace com {

bool SystemRandom(void* bytes, std::size_t count) {
    if (count > std::numeric_limits<ULONG>::max()) return false;
    return SystemFunction036(bytes, static_cast<ULONG>(count)) != 0;
}

}  // namespace com
