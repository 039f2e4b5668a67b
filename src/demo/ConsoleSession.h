// The console the demo talks to, set up for single key presses, and put
// back when the demo ends.
#pragma once

#include <windows.h>

class ConsoleSession {
public:
    // Raw key input without echo, Ctrl+C and close requests handled here,
    // output to whichever of standard output and standard error is a console.
    ConsoleSession();
    // Closes the console input.
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // False when neither standard output nor standard error is a console:
    // nothing written to output() can show.
    bool HasScreen() const;

    HANDLE input() const { return input_; }
    HANDLE output() const { return output_; }

private:
    HANDLE input_;
    HANDLE output_;
};
