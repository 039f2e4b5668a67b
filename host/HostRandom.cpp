// The system's random generator of native builds, under the name advapi32
// gives it on Windows (src/abi/RandomSource.cpp declares it): the kernel's.
#include <windows.h>

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t left = length;
    while (left > 0) {
        const ssize_t got = getrandom(at, left, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        at += got;
        left -= static_cast<std::size_t>(got);
    }
    return 1;
}
