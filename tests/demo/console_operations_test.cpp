// The console operations on a screen buffer of their own, 10 columns by 4
// rows, and on the console's real input. Needs a real console: the test
// program runs inside a terminal.
#include "demo/ConsoleSession.h"
#include "demo/WindowsConsole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes text through WindowsConsole into a small screen buffer and reads the cells and cursor
// back from Windows, then feeds hand-made input records to its key wait. The fixture makes a new
// buffer for each test, while the input comes from the session and may already hold events, so it
// is emptied first. The writing test sets a fill and a cursor, runs the steps of a case and
// compares the outcome. The waiting tests queue records, call WaitKey and check the key it
// returns, two of them also how many records are left.
constexpr SHORT kWidth = 10;
constexpr SHORT kHeight = 4;

class ConsoleOperations : public ::testing::Test {
protected:
    void SetUp() override {
        // Read access is needed as well as write access, because Rows and Cursor query the same
        // handle that the console writes through.
        buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(buffer_, INVALID_HANDLE_VALUE) << "no console";
        // Window edges are inclusive, so 10 columns by 4 rows is 0 to 9 by 0 to 3. The window has
        // to shrink before the buffer does: Windows refuses a buffer size smaller than the window
        // on it.
        const SMALL_RECT window = {0, 0, kWidth - 1, kHeight - 1};
        ASSERT_TRUE(SetConsoleWindowInfo(buffer_, TRUE, &window));
        ASSERT_TRUE(SetConsoleScreenBufferSize(buffer_, {kWidth, kHeight}));
        Fill(L'.');
        input_ = session_.input();
        ASSERT_NE(input_, INVALID_HANDLE_VALUE);
        // Events left from before, such as a key release from starting the program, would
        // otherwise be counted by Pending or end a wait early.
        FlushConsoleInputBuffer(input_);
    }

    // Runs even when an assertion in SetUp failed, so the buffer may not exist. The input handle
    // is the session's and is not closed here.
    void TearDown() override {
        if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    }

    // One call covers all 40 cells, since a fill runs on from the end of a row to the next. The
    // cursor goes back to the top left, so a test that starts elsewhere must move it after
    // filling.
    void Fill(wchar_t character) {
        DWORD written = 0;
        FillConsoleOutputCharacterW(buffer_, character, kWidth * kHeight, {0, 0}, &written);
        SetConsoleCursorPosition(buffer_, {0, 0});
    }

    // Reads each row by itself, so text that ran past column 9 shows up at the start of the
    // following string. Each cell is narrowed to a char, which is enough for the ASCII these tests
    // write.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (SHORT y = 0; y < kHeight; ++y) {
            wchar_t cells[kWidth];
            DWORD read = 0;
            ReadConsoleOutputCharacterW(buffer_, cells, kWidth, {0, y}, &read);
            rows.emplace_back(cells, cells + read);
        }
        return rows;
    }

    COORD Cursor() const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(buffer_, &info);
        return info.dwCursorPosition;
    }

    void ExpectCursor(SHORT x, SHORT y) const {
        const COORD cursor = Cursor();
        EXPECT_EQ(cursor.X, x);
        EXPECT_EQ(cursor.Y, y);
    }

    // Counts unread records of every type, not just keys.
    DWORD Pending() const {
        DWORD events = 0;
        GetNumberOfConsoleInputEvents(input_, &events);
        return events;
    }

    void Put(const INPUT_RECORD& record) const {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(input_, &record, 1, &written));
    }

    // The input as the demo sets it up: with processed input on, a Ctrl+C
    // record written here would be a control event that ends the program
    // (or is swallowed before the wait sees it), not a key.
    ConsoleSession session_;
    // Stays invalid until SetUp has made the buffer, which is how TearDown knows whether there is
    // one to close.
    HANDLE buffer_ = INVALID_HANDLE_VALUE;
    HANDLE input_ = INVALID_HANDLE_VALUE;
};

// A record for one press or release. The tests expect the virtual key code back from WaitKey; a
// character of 0 stands for a key that types nothing.
INPUT_RECORD Key(bool down, WORD virtualKey, WORD scanCode, wchar_t character, DWORD state = 0) {
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scanCode;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

INPUT_RECORD OtherEvent(WORD type) {
    INPUT_RECORD record = {};
    record.EventType = type;
    return record;
}

using Screen = std::vector<std::string>;

// What the demo writes, step by step, from a cursor on a filled buffer, and
// the cells and cursor it must leave.
struct WriteCase {
    const char* name;
    wchar_t fill;
    COORD start;
    std::vector<const char*> steps;  // a text, or nullptr for a new line
    Screen rows;
    COORD cursor;
};

TEST_F(ConsoleOperations, TextAndNewLinesLeaveTheseCellsAndThisCursor) {
    const Screen dots = {"..........", "..........", "..........", ".........."};
    // Eight letters from column 6 put abcd in columns 6 to 9 and efgh in 0 to 3 below, leaving the
    // cursor at {4, 1}. A row filled exactly must not count twice: the new line after ten letters
    // leads to row 1, not row 2. In the last case the row that scrolling uncovers is blank rather
    // than dotted, hence the spaces after kl.
    const WriteCase cases[] = {
        {"text goes into cells at the cursor", L'.', {2, 1}, {"abc"},
         {"..........", "..abc.....", "..........", ".........."}, {5, 1}},
        {"empty text changes nothing", L'.', {3, 2}, {""}, dots, {3, 2}},
        {"a new line moves to column 0 of the next row, writing nothing", L'.', {4, 1}, {nullptr}, dots, {0, 2}},
        {"long text wraps to column 0 of the next row", L'.', {6, 0}, {"abcdefgh"},
         {"......abcd", "efgh......", "..........", ".........."}, {4, 1}},
        {"text filling the row takes one row before a new line", L'.', {0, 0}, {"abcdefghij", nullptr, "k"},
         {"abcdefghij", "k.........", "..........", ".........."}, {1, 1}},
        {"text filling the row wraps when more text follows", L'.', {0, 0}, {"abcdefghij", "k"},
         {"abcdefghij", "k.........", "..........", ".........."}, {1, 1}},
        {"a new line on the bottom row scrolls up one row", L' ', {0, 0},
         {"r0", nullptr, "r1", nullptr, "r2", nullptr, "r3", nullptr},
         {"r1        ", "r2        ", "r3        ", "          "}, {0, 3}},
        {"a wrap on the bottom row scrolls before writing", L'.', {0, 3}, {"abcdefghijkl"},
         {"..........", "..........", "abcdefghij", "kl        "}, {2, 3}},
    };
    for (const WriteCase& row : cases) {
        SCOPED_TRACE(row.name);
        Fill(row.fill);
        SetConsoleCursorPosition(buffer_, row.start);
        // Built anew for each case, after the cursor is in place, so nothing the object remembers
        // from one case can affect the next.
        WindowsConsole console(buffer_, input_);
        for (const char* step : row.steps) {
            if (step == nullptr) {
                console.NewLine();
            } else {
                console.WriteText(step);
            }
        }
        EXPECT_EQ(Rows(), row.rows);
        ExpectCursor(row.cursor.X, row.cursor.Y);
    }
}

TEST_F(ConsoleOperations, WaitSkipsModifiersReleasesAndOtherEventsAlreadyWaiting) {
    // The release of Q carries a character, so only its key-up state tells it from a key that
    // should end the wait.
    for (const INPUT_RECORD& skipped : {
             Key(true, VK_CONTROL, 0x1D, 0), Key(true, VK_SHIFT, 0x2A, 0), Key(true, VK_SHIFT, 0x36, 0),
             Key(true, VK_MENU, 0x38, 0), Key(true, VK_CAPITAL, 0x3A, 0), Key(true, VK_NUMLOCK, 0x45, 0),
             Key(true, VK_SCROLL, 0x46, 0), Key(false, 'Q', 0x10, L'q'), OtherEvent(MOUSE_EVENT),
             OtherEvent(FOCUS_EVENT), OtherEvent(MENU_EVENT), OtherEvent(WINDOW_BUFFER_SIZE_EVENT)}) {
        Put(skipped);
    }
    Put(Key(true, 'A', 0x1E, L'a'));
    // A second key that would also end the wait. It must still be queued afterwards, which shows
    // that WaitKey stops reading at the first one.
    Put(Key(true, 'B', 0x30, L'b'));
    WindowsConsole console(buffer_, input_);
    EXPECT_EQ(console.WaitKey(), 'A');
    EXPECT_EQ(Pending(), 1u) << "only the events up to the key are taken";
}

TEST_F(ConsoleOperations, EachOfTheseKeysEndsTheWait) {
    struct Case {
        const char* name;
        INPUT_RECORD key;
    };
    // F1 and the up arrow carry no character, just like a lone modifier, so a missing character
    // alone must not make the wait skip a key.
    const Case cases[] = {
        {"Shift with a letter", Key(true, 'A', 0x1E, L'A', SHIFT_PRESSED)},
        {"Enter", Key(true, VK_RETURN, 0x1C, L'\r')},
        {"Escape", Key(true, VK_ESCAPE, 0x01, 0x1B)},
        {"F1", Key(true, VK_F1, 0x3B, 0)},
        {"up arrow", Key(true, VK_UP, 0x48, 0, ENHANCED_KEY)},
        {"Ctrl+C", Key(true, 'C', 0x2E, 3, LEFT_CTRL_PRESSED)},
    };
    WindowsConsole console(buffer_, input_);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Put(row.key);
        EXPECT_EQ(console.WaitKey(), row.key.Event.KeyEvent.wVirtualKeyCode);
        EXPECT_EQ(Pending(), 0u);
    }
}

TEST_F(ConsoleOperations, WaitEndsOnAKeyThatArrivesLater) {
    WindowsConsole console(buffer_, input_);
    // The delay gives WaitKey time to start waiting on an empty input. Shift arrives first, so a
    // wait that is woken by a record it skips has to go on waiting until Z comes.
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Put(Key(true, VK_SHIFT, 0x2A, 0));
        Put(Key(true, 'Z', 0x2C, L'z'));
    });
    EXPECT_EQ(console.WaitKey(), 'Z');
    // The thread uses the fixture through this, so it must finish before the test returns.
    typist.join();
}

}  // namespace
