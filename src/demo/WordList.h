// The demo's main routine: the distinct words of a text, one per line.
#pragma once

#include "demo/Console.h"

#include <string_view>

// Adds every space-separated field of text to a new bag, writes the bag's
// strings in index order one per line, an empty line and "Done", then waits
// for a key. Returns the process's exit code.
int ListDistinctWords(std::string_view text, Console& console);
