// TermhoardDemo: lists the distinct words of a sample sentence in the order
// they first occur, then waits for a key. Command-line arguments are ignored.
#include "demo/ConsoleSession.h"
#include "demo/SampleText.h"
#include "demo/WindowsConsole.h"
#include "demo/WordList.h"

int main() {
    ConsoleSession session;
    WindowsConsole console(session.output(), session.input());
    return ListDistinctWords(kSampleText, console);
}
