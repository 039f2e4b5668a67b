// String handles for native builds, with the platform's contract: a 32-bit
// byte length just before the bytes, two zero bytes after them, null = empty.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kPrefix = sizeof(uint32_t);
constexpr std::size_t kTerminator = sizeof(OLECHAR);
}  // namespace

extern "C" BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) {
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + std::size_t{length} + kTerminator));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &length, kPrefix);
    if (bytes != nullptr && length != 0) std::memcpy(block + kPrefix, bytes, length);
    std::memset(block + kPrefix + length, 0, kTerminator);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

extern "C" void SysFreeString(BSTR text) {
    if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

extern "C" UINT SysStringByteLen(BSTR text) {
    if (text == nullptr) return 0;
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return length;
}
