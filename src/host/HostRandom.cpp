// The system's random source of native builds: the kernel's.
#include "abi/RandomSource.h"

#include <sys/random.h>

#include <cerrno>

namespace com {

bool SystemRandom(void* bytes, std::size_t count) {
    auto* at = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t got = getrandom(at, count, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace com
