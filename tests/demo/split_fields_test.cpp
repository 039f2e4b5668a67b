// The split rule: every delimiter separates two fields, empty ones included.
#include "demo/SampleText.h"
#include "demo/SplitFields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checks SplitFields against a table of texts, delimiters and expected fields, then checks that
// the fields point into the text, and last counts the words of the sample text that the word list
// is built from.
struct SplitCase {
    const char* name;
    std::string_view text;
    std::string_view delimiter;
    std::vector<std::string_view> fields;
};

// Matching goes left to right and resumes after each match: the five dashes of a-----b give two
// matches, an empty field between them, and one dash left for -b. The zero-byte row passes
// explicit lengths, because a view made from a plain literal would end at the zero.
const SplitCase kCases[] = {
    {"two words", "ab cd", " ", {"ab", "cd"}},
    {"two spaces in a row", "ab  cd", " ", {"ab", "", "cd"}},
    {"leading space", " ab", " ", {"", "ab"}},
    {"trailing space", "ab ", " ", {"ab", ""}},
    {"only a space", " ", " ", {"", ""}},
    {"no space", "abc", " ", {"abc"}},
    {"empty text", "", " ", {""}},
    {"quotes and case are ordinary bytes", "\"A\" a", " ", {"\"A\"", "a"}},
    {"longer delimiter, matches never overlap", "a-----b", "--", {"a", "", "-b"}},
    {"delimiter is case-sensitive", "aXbxc", "x", {"aXb", "c"}},
    {"zero bytes are ordinary", std::string_view("a\0 b", 4), " ", {std::string_view("a\0", 2), "b"}},
};

TEST(SplitFields, TableOfCases) {
    for (const SplitCase& row : kCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitFields(row.text, row.delimiter), row.fields);
    }
}

TEST(SplitFields, FieldsAreViewsIntoTheText) {
    const std::string text = "ab cd";
    const std::vector<std::string_view> fields = SplitFields(text, " ");
    ASSERT_EQ(fields.size(), 2u);
    // Offset 3 is just past "ab" and the space. Equal addresses rule out a copy, so the text must
    // outlive its fields.
    EXPECT_EQ(fields[1].data(), text.data() + 3);
}

TEST(SplitFields, SampleTextHas38WordsOf31DistinctOnes) {
    EXPECT_EQ(kSampleText.size(), 228u);
    const std::vector<std::string_view> words = SplitFields(kSampleText, " ");
    // Every space separates two fields, so 38 words mean 37 spaces.
    EXPECT_EQ(words.size(), 38u);
    EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), 31u);
    EXPECT_EQ(words.front(), "the");
    EXPECT_EQ(words.back(), "select");
}

}  // namespace
