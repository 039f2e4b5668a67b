// Which key-down events end the wait for a key.
#pragma once

#include <cstdint>

struct KeyPress {
    uint16_t scanCode;
    // The UTF-16 character the key produces, 0 when it produces none.
    uint16_t character;
};

// Every key-down ends the wait except a lone modifier or lock key: Ctrl,
// either Shift, Alt, Caps Lock, Num Lock or Scroll Lock producing no
// character.
bool EndsKeyWait(const KeyPress& key);
