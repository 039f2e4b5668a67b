// Splits a text into the fields between its delimiters.
#pragma once

#include <string_view>
#include <vector>

// The fields of text around every match of delimiter, left to right, matches
// never overlapping. Empty fields are kept, so there is always one field
// more than there are matches. An empty delimiter matches nowhere.
std::vector<std::string_view> SplitFields(std::string_view text, std::string_view delimiter);
