/*
 * Draws text straight into screen buffer cells and waits for a key. WriteText and NewLine read the
 * cursor from the console on each call and set it again at the end, so between calls only
 * wrapPending_ is kept here. Both move down through NextRow, while WaitKey drains input events
 * until KeyFilter accepts one.
 */
#include "demo/WindowsConsole.h"

#include "demo/KeyFilter.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kPollMilliseconds = 20;

std::wstring FromAnsiCodePage(std::string_view text) {
    const int length = static_cast<int>(text.size());
    // The first call only measures. An explicit length means no terminator is counted; length 0
    // would be an error, which WriteText's early return rules out.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

bool EndsWait(const INPUT_RECORD& record) {
    // Event is a union: KeyEvent may be read only once EventType says so.
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return EndsKeyWait({key.wVirtualScanCode, static_cast<uint16_t>(key.uChar.UnicodeChar)});
}

}  // namespace

void WindowsConsole::WriteText(std::string_view text) {
    if (text.empty()) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const std::wstring wide = FromAnsiCodePage(text);
    const SHORT width = info.dwSize.X;
    COORD cursor = info.dwCursorPosition;
    std::size_t done = 0;
    while (done < wide.size()) {
        if (wrapPending_) {
            cursor = NextRow(cursor, info);
            wrapPending_ = false;
        }
        // With width 80 and the cursor at column 78, five characters go as two here, then three
        // from column 0 of the next row.
        const auto room = static_cast<std::size_t>(width - cursor.X);
        const auto count = static_cast<DWORD>(std::min(room, wide.size() - done));
        DWORD written = 0;
        WriteConsoleOutputCharacterW(output_, wide.data() + done, count, cursor, &written);
        done += count;
        cursor.X = static_cast<SHORT>(cursor.X + count);
        if (cursor.X >= width) {
            // Column 80 of 80 is no valid cursor position, so the cursor stays at 79 and the flag
            // carries the wrap, even into the next call.
            cursor.X = static_cast<SHORT>(width - 1);
            wrapPending_ = true;
        }
    }
    SetConsoleCursorPosition(output_, cursor);
}

void WindowsConsole::NewLine() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    // Dropping the pending wrap keeps an exactly filled row from being followed by a blank one.
    wrapPending_ = false;
    SetConsoleCursorPosition(output_, NextRow(info.dwCursorPosition, info));
}

COORD WindowsConsole::NextRow(COORD cursor, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const SHORT bottom = static_cast<SHORT>(info.dwSize.Y - 1);
    if (cursor.Y < bottom) return {0, static_cast<SHORT>(cursor.Y + 1)};
    // Rows 1 to bottom move up by one: row 0 is lost and the bottom row is filled with blanks.
    const SMALL_RECT below = {0, 1, static_cast<SHORT>(info.dwSize.X - 1), bottom};
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = info.wAttributes;
    ScrollConsoleScreenBufferW(output_, &below, nullptr, {0, 0}, &blank);
    return {0, bottom};
}

uint16_t WindowsConsole::WaitKey() {
    for (;;) {
        DWORD waiting = 0;
        // No console input to look at: no key can ever come.
        if (!GetNumberOfConsoleInputEvents(input_, &waiting)) return 0;
        if (waiting == 0) {
            // The wait, not a sleep, is what lets the console deliver input.
            WaitForSingleObject(input_, kPollMilliseconds);
            continue;
        }
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(input_, &record, 1, &read)) return 0;
        // Key releases, mouse events and lone modifiers are consumed here and the loop goes on.
        if (read == 1 && EndsWait(record)) return record.Event.KeyEvent.wVirtualKeyCode;
    }
}
