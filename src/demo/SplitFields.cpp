/*
 * Makes one left-to-right pass; the fields are views into the caller's bytes, which must outlive
 * the result.
 */
#include "demo/SplitFields.h"

std::vector<std::string_view> SplitFields(std::string_view text, std::string_view delimiter) {
    std::vector<std::string_view> fields;
    if (delimiter.empty()) {
        fields.push_back(text);
        return fields;
    }
    std::size_t start = 0;
    for (std::size_t match = text.find(delimiter); match != std::string_view::npos;
         match = text.find(delimiter, start)) {
        fields.push_back(text.substr(start, match - start));
        start = match + delimiter.size();
    }
    // Runs even at the end: "a " gives "a" and "".
    fields.push_back(text.substr(start));
    return fields;
}
