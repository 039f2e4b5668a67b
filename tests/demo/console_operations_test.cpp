// The console operations on a screen buffer of their own, 10 columns by 4
// rows, and on the console's real input. Needs a real console: the test
// program runs inside a terminal.
#include "demo/WindowsConsole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr SHORT kWidth = 10;
constexpr SHORT kHeight = 4;

class ConsoleOperations : public ::testing::Test {
protected:
    void SetUp() override {
        buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(buffer_, INVALID_HANDLE_VALUE) << "no console";
        const SMALL_RECT window = {0, 0, kWidth - 1, kHeight - 1};
        ASSERT_TRUE(SetConsoleWindowInfo(buffer_, TRUE, &window));
        ASSERT_TRUE(SetConsoleScreenBufferSize(buffer_, {kWidth, kHeight}));
        Fill(L'.');
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(input_, INVALID_HANDLE_VALUE);
        FlushConsoleInputBuffer(input_);
    }

    void TearDown() override {
        if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
        if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    }

    void Fill(wchar_t character) {
        DWORD written = 0;
        FillConsoleOutputCharacterW(buffer_, character, kWidth * kHeight, {0, 0}, &written);
        SetConsoleCursorPosition(buffer_, {0, 0});
    }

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

    DWORD Pending() const {
        DWORD events = 0;
        GetNumberOfConsoleInputEvents(input_, &events);
        return events;
    }

    void Put(const INPUT_RECORD& record) const {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(input_, &record, 1, &written));
    }

    HANDLE buffer_ = INVALID_HANDLE_VALUE;
    HANDLE input_ = INVALID_HANDLE_VALUE;
};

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

TEST_F(ConsoleOperations, TextGoesIntoCellsAtTheCursor) {
    WindowsConsole console(buffer_, input_);
    SetConsoleCursorPosition(buffer_, {2, 1});
    console.WriteText("abc");
    EXPECT_EQ(Rows(), (Screen{"..........", "..abc.....", "..........", ".........."}));
    ExpectCursor(5, 1);
}

TEST_F(ConsoleOperations, EmptyTextChangesNothing) {
    WindowsConsole console(buffer_, input_);
    SetConsoleCursorPosition(buffer_, {3, 2});
    console.WriteText("");
    EXPECT_EQ(Rows(), (Screen{"..........", "..........", "..........", ".........."}));
    ExpectCursor(3, 2);
}

TEST_F(ConsoleOperations, NewLineMovesToColumnZeroOfTheNextRowWritingNothing) {
    WindowsConsole console(buffer_, input_);
    SetConsoleCursorPosition(buffer_, {4, 1});
    console.NewLine();
    EXPECT_EQ(Rows(), (Screen{"..........", "..........", "..........", ".........."}));
    ExpectCursor(0, 2);
}

TEST_F(ConsoleOperations, LongTextWrapsToColumnZeroOfTheNextRow) {
    WindowsConsole console(buffer_, input_);
    SetConsoleCursorPosition(buffer_, {6, 0});
    console.WriteText("abcdefgh");
    EXPECT_EQ(Rows(), (Screen{"......abcd", "efgh......", "..........", ".........."}));
    ExpectCursor(4, 1);
}

TEST_F(ConsoleOperations, TextFillingTheRowTakesOneRowBeforeANewLine) {
    WindowsConsole console(buffer_, input_);
    console.WriteText("abcdefghij");
    console.NewLine();
    console.WriteText("k");
    EXPECT_EQ(Rows(), (Screen{"abcdefghij", "k.........", "..........", ".........."}));
    ExpectCursor(1, 1);
}

TEST_F(ConsoleOperations, TextFillingTheRowWrapsWhenMoreTextFollows) {
    WindowsConsole console(buffer_, input_);
    console.WriteText("abcdefghij");
    console.WriteText("k");
    EXPECT_EQ(Rows(), (Screen{"abcdefghij", "k.........", "..........", ".........."}));
    ExpectCursor(1, 1);
}

TEST_F(ConsoleOperations, NewLineOnTheBottomRowScrollsUpOneRow) {
    Fill(L' ');
    WindowsConsole console(buffer_, input_);
    for (const char* line : {"r0", "r1", "r2", "r3"}) {
        console.WriteText(line);
        console.NewLine();
    }
    EXPECT_EQ(Rows(), (Screen{"r1        ", "r2        ", "r3        ", "          "}));
    ExpectCursor(0, 3);
}

TEST_F(ConsoleOperations, WrapOnTheBottomRowScrollsBeforeWriting) {
    WindowsConsole console(buffer_, input_);
    SetConsoleCursorPosition(buffer_, {0, 3});
    console.WriteText("abcdefghijkl");
    EXPECT_EQ(Rows(), (Screen{"..........", "..........", "abcdefghij", "kl        "}));
    ExpectCursor(2, 3);
}

TEST_F(ConsoleOperations, WaitSkipsModifiersReleasesAndOtherEventsAlreadyWaiting) {
    for (const INPUT_RECORD& skipped : {
             Key(true, VK_CONTROL, 0x1D, 0), Key(true, VK_SHIFT, 0x2A, 0), Key(true, VK_SHIFT, 0x36, 0),
             Key(true, VK_MENU, 0x38, 0), Key(true, VK_CAPITAL, 0x3A, 0), Key(true, VK_NUMLOCK, 0x45, 0),
             Key(true, VK_SCROLL, 0x46, 0), Key(false, 'Q', 0x10, L'q'), OtherEvent(MOUSE_EVENT),
             OtherEvent(FOCUS_EVENT), OtherEvent(MENU_EVENT), OtherEvent(WINDOW_BUFFER_SIZE_EVENT)}) {
        Put(skipped);
    }
    Put(Key(true, 'A', 0x1E, L'a'));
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
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Put(Key(true, VK_SHIFT, 0x2A, 0));
        Put(Key(true, 'Z', 0x2C, L'z'));
    });
    EXPECT_EQ(console.WaitKey(), 'Z');
    typist.join();
}

}  // namespace
