#include "demo/ConsoleSession.h"

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Standard input when it is the console; otherwise the console's own input,
// so that a redirected standard input still leaves a key to wait for.
HANDLE OpenConsoleInput() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (IsConsole(input)) return input;
    return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Keys arrive one by one as they are pressed, unechoed, and Ctrl+C is a key
// like any other instead of a signal.
void UseRawInput(HANDLE input) {
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return;
    SetConsoleMode(input, mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
}

// Ctrl+C, Ctrl+Break and the close request must not end the process in the
// middle of the listing or the wait.
BOOL WINAPI HandleControlEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            return TRUE;
        default:
            return FALSE;
    }
}

HANDLE ConsoleOutput() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return IsConsole(output) ? output : GetStdHandle(STD_ERROR_HANDLE);
}

}  // namespace

ConsoleSession::ConsoleSession() : input_(OpenConsoleInput()), output_(ConsoleOutput()) {
    UseRawInput(input_);
    // Under Wine the terminal leaves line mode and echo only when the program
    // first waits on its input: waiting once here, before anything is drawn,
    // means a key pressed once the listing shows is neither echoed nor held.
    WaitForSingleObject(input_, 0);
    SetConsoleCtrlHandler(&HandleControlEvent, TRUE);
}

bool ConsoleSession::HasScreen() const {
    return IsConsole(output_);
}

ConsoleSession::~ConsoleSession() {
    if (input_ != INVALID_HANDLE_VALUE && input_ != nullptr) CloseHandle(input_);
}
