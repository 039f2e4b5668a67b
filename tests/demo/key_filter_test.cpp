// Which key-down events end the wait: all but a lone modifier or lock key.
#include "demo/KeyFilter.h"

#include <gtest/gtest.h>

namespace {

// Runs EndsKeyWait over a table of key presses, each a scan code and the character it typed, and
// compares the answer with the expected one; no console is needed.
struct KeyCase {
    const char* name;
    KeyPress key;
    bool endsWait;
};

// Neither value decides alone: 0x38 with character 0 is skipped but with 'x' ends the wait, while
// 0x3B ends it even with character 0.
const KeyCase kCases[] = {
    {"Ctrl alone", {0x1D, 0}, false},
    {"left Shift alone", {0x2A, 0}, false},
    {"right Shift alone", {0x36, 0}, false},
    {"Alt alone", {0x38, 0}, false},
    {"Caps Lock", {0x3A, 0}, false},
    {"Num Lock", {0x45, 0}, false},
    {"Scroll Lock", {0x46, 0}, false},
    {"a letter", {0x1E, 'a'}, true},
    {"Shift with a letter", {0x1E, 'A'}, true},
    {"Ctrl+C", {0x2E, 3}, true},
    {"Enter", {0x1C, '\r'}, true},
    {"Escape", {0x01, 0x1B}, true},
    {"F1", {0x3B, 0}, true},
    {"up arrow", {0x48, 0}, true},
    {"a modifier scan code that carries a character", {0x38, 'x'}, true},
    {"no scan code at all, with a character", {0x00, 'x'}, true},
};

TEST(KeyFilter, TableOfKeys) {
    for (const KeyCase& row : kCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EndsKeyWait(row.key), row.endsWait);
    }
}

}  // namespace
