// The console operations on the screen buffer itself: characters go into
// cells at the cursor, never through the standard output stream.
#pragma once

#include "demo/Console.h"

#include <windows.h>

class WindowsConsole final : public Console {
public:
    WindowsConsole(HANDLE output, HANDLE input) : output_(output), input_(input) {}

    void WriteText(std::string_view text) override;
    void NewLine() override;
    uint16_t WaitKey() override;

private:
    // Column 0 of the row below, scrolling the buffer up one row when the
    // cursor is on the bottom row.
    COORD NextRow(COORD cursor, const CONSOLE_SCREEN_BUFFER_INFO& info);

    HANDLE output_;
    HANDLE input_;
    // Text filled the row up to the right edge: the cursor waits on the last
    // column, and the next character goes to the row below.
    bool wrapPending_ = false;
};
