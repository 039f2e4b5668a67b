// TermhoardDemo: lists the distinct words of a sample sentence in the order
// they first occur, then waits for a key. Command-line arguments are ignored.
#include "demo/ConsoleSession.h"
#include "demo/SampleText.h"
#include "demo/WindowsConsole.h"
#include "demo/WordList.h"

#include <cstdio>

int main() {
    ConsoleSession session;
    // No console call could show the listing: ending with 0 would claim it had been shown.
    if (!session.HasScreen()) {
        std::fputs("TermhoardDemo: no console to show the words in\n", stderr);
        return 1;
    }
    WindowsConsole console(session.output(), session.input());
    return ListDistinctWords(kSampleText, console);
}
