#include "demo/KeyFilter.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint16_t kModifierAndLockScanCodes[] = {
    0x1D,  // Ctrl
    0x2A,  // left Shift
    0x36,  // right Shift
    0x38,  // Alt
    0x3A,  // Caps Lock
    0x45,  // Num Lock
    0x46,  // Scroll Lock
};

bool IsModifierOrLock(uint16_t scanCode) {
    return std::find(std::begin(kModifierAndLockScanCodes), std::end(kModifierAndLockScanCodes), scanCode) !=
           std::end(kModifierAndLockScanCodes);
}

}  // namespace

bool EndsKeyWait(const KeyPress& key) {
    return key.character != 0 || !IsModifierOrLock(key.scanCode);
}
