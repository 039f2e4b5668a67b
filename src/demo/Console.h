// What the word list needs of a console: text at the cursor, a move to the
// next row, and a wait for one key.
#pragma once

#include <cstdint>
#include <string_view>

class Console {
public:
    // Writes the bytes at the cursor, wrapping at the right edge; no line end.
    virtual void WriteText(std::string_view text) = 0;
    // Moves the cursor to column 0 of the next row; writes no character.
    virtual void NewLine() = 0;
    // Waits for a key press and returns its virtual-key code.
    virtual uint16_t WaitKey() = 0;

protected:
    // Never deleted through this interface.
    ~Console() = default;
};
